// The version document a server sends, read as the update check reads it: the
// reply's bytes parsed by the safe JSON reader (which refuses more than the
// checker's reply size), the entry for this system taken as text, its version and
// size read as numbers. JSON has no place for a NUL byte, so no reply that holds one
// may be read.

#include "FuzzSupport.h"

#include "platform/SafeJsonReader.h"
#include "update/PluginLatestVersionChecker.h"
#include "update/PluginVersion.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using Checker = cmn::PluginLatestVersionChecker;

    const auto reply = cmn::SafeJsonReader::parse (data, size);

    if (! reply.isVoid() && std::memchr (data, 0, size) != nullptr)
        kestrelon::fuzz::fail ("a reply with a NUL byte is read");

    Checker::ReplyEntry entry;

    if (! Checker::readReplyEntry (reply, entry))
        return 0;

    cmn::VersionTriple version;

    if (Checker::parseVersion (entry.version, version))
        Checker::isNewerVersion (version, Checker::getCurrentVersion());

    cmn::PluginVersion::readNumber (entry.size);
    cmn::PluginVersion::parseLeniently (entry.version);
    return 0;
}
