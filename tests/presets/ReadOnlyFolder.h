#pragma once

#include <juce_core/juce_core.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrelon::test
{
/**
    Makes a folder read-only for the calling thread while it lives: nothing can be
    created, replaced or removed in it.

    The mode bits stop an ordinary user. Root passes them thanks to the capabilities
    that override file permissions, so for root those are set aside from the thread's
    effective set (they stay permitted and come back at the end). Whether it worked is
    tried, not assumed: isReadOnly() is false where neither way stops a write, and the
    test then skips.
*/
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folderToProtect)
        : folder (folderToProtect)
    {
        if (::geteuid() == 0)
            capabilitiesDropped = setOverrideCapabilities (false);

        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

        const auto probe = folder.getChildFile (".read-only-probe");
        readOnly = ! probe.create().wasOk();
        probe.deleteFile();
    }

    ~ReadOnlyFolder()
    {
        if (capabilitiesDropped)
            setOverrideCapabilities (true);

        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    bool isReadOnly() const noexcept    { return readOnly; }

    ReadOnlyFolder (const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

private:
    /** Raises or drops, in the calling thread's effective set, the capabilities that
        let root read, write and change any file whatever its mode. */
    static bool setOverrideCapabilities (bool raise)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[2] {};

        if (::syscall (SYS_capget, &header, data) != 0)
            return false;

        const auto mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

        if (raise)
            data[0].effective |= (data[0].permitted & mask);
        else
            data[0].effective &= ~mask;

        return ::syscall (SYS_capset, &header, data) == 0;
    }

    juce::File folder;
    bool capabilitiesDropped = false;
    bool readOnly = false;
};
} // namespace kestrelon::test
