/*
 * Checks that hostile preset files (external entities, nested entity expansion, a 10 MB name, bad
 * numbers, random bytes, deep element nesting, a named pipe, symlink loops and a 40-level folder
 * tree) put nothing into the list's names or the parameters, and that good presets beside them
 * still load. Each HostileCase fills a "Hostile" folder that sorts between two good presets. The
 * parameterised test scans the folder and loads every listed item, then imports the bad file when
 * one exists. Further tests check how bad numbers are clamped, and kill a saving child again and
 * again to show that a save never leaves a half-written preset.
 */
#include "presets/PresetFixture.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PathKind.h"
#include "platform/SafeXmlReader.h"
#include "presets/PresetFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using cmn::PluginPresetManager;
using kestrelon::test::PresetFixture;
using kestrelon::test::TemporaryFolder;

namespace PresetFiles = cmn::PresetFiles;

/** One kind of hostile entry in the preset folder, made under a folder. */
struct HostileCase
{
    // Also names each test instance, so it must be usable in a test name.
    const char* name;
    void (*make) (const juce::File& folder);   // creates the entry "bad.kstl_preset" or a tree
    // Only BadNumbers sets this: its file parses, so the scan lists it under {BAD}, and every
    // other case must stay out of the list.
    bool listed = false;                       // a well-formed preset, only its values are bad
};

void writeBytes (const juce::File& file, const juce::String& text)
{
    // Makes the case folder exist before the file is written into it.
    file.getParentDirectory().createDirectory();
    // An ASSERT in a void helper returns only from this helper; gtest still records the failure,
    // but the caller goes on.
    ASSERT_TRUE (file.replaceWithText (text));
}

const HostileCase hostileCases[] = {
    { "ExternalEntity", [] (const juce::File& f)
      {
          writeBytes (f.getChildFile ("bad.kstl_preset"),
                      "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
                      "<!ENTITY z SYSTEM \"/dev/zero\">]><p uid=\"{BAD}\" preset_name=\"&x;&z;\" drive=\"0.9\"/>");
      } },
    { "BillionLaughs", [] (const juce::File& f)
      {
          // l0 is "lol", and each of l1 to l9 holds ten references to the one before, so a parser
          // that expanded &l9; would produce 10^9 copies, or 3×10^9 characters.
          juce::String doc ("<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY l0 \"lol\">");

          for (int i = 1; i < 10; ++i)
              doc << "<!ENTITY l" << i << " \""
                  << juce::String::repeatedString ("&l" + juce::String (i - 1) + ";", 10) << "\">";

          writeBytes (f.getChildFile ("bad.kstl_preset"), doc + "]><p uid=\"{BAD}\" preset_name=\"&l9;\"/>");
      } },
    { "TenMegabytes", [] (const juce::File& f)
      {
          // 10 << 20 is 10,485,760 characters of "x" in the name.
          writeBytes (f.getChildFile ("bad.kstl_preset"),
                      "<p uid=\"{BAD}\" preset_name=\"" + juce::String::repeatedString ("x", 10 << 20) + "\"/>");
      } },
    { "BadNumbers", [] (const juce::File& f)
      {
          // Each attribute tries one case: NaN in two spellings, both infinities, values far
          // outside 0 to 1 in either direction, 1e-400 (which underflows a double), a non-number
          // and negative zero.
          writeBytes (f.getChildFile ("bad.kstl_preset"),
                      "<p uid=\"{BAD}\" preset_name=\"Numbers\" in_level=\"nan\" bypass=\"inf\" out_level=\"-inf\" "
                      "drive=\"-5\" blend=\"1e30\" bass=\"NaN\" middle=\"1e-400\" treble=\"x\" presence=\"-0\" "
                      "overdrive=\"1e308\" level=\"-1e30\"/>");
      }, true },
    { "BinaryGarbage", [] (const juce::File& f)
      {
          juce::MemoryBlock bytes (4096);
          // A fixed seed writes the same 4096 bytes on every run.
          juce::Random random (42);

          for (size_t i = 0; i < bytes.getSize(); ++i)
              bytes[i] = (char) random.nextInt (256);

          f.createDirectory();
          ASSERT_TRUE (f.getChildFile ("bad.kstl_preset").replaceWithData (bytes.getData(), bytes.getSize()));
      } },
    { "DeepNesting", [] (const juce::File& f)
      {
          // A tree of 100,000 nested elements with no preset attributes at all.
          writeBytes (f.getChildFile ("bad.kstl_preset"),
                      juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000));
      } },
    { "NamedPipe", [] (const juce::File& f)
      {
          f.createDirectory();
          // A FIFO with no writer: opening it to read would block, so the test only finishes if
          // the scan and the import never wait on it.
          ASSERT_EQ (::mkfifo (f.getChildFile ("bad.kstl_preset").getFullPathName().toRawUTF8(), 0600), 0);
      } },
    { "SymlinkLoop", [] (const juce::File& f)
      {
          f.getChildFile ("inner").createDirectory();
          // inner/up points back to the case folder and self points to itself, so a scan that
          // followed links would never end.
          ASSERT_EQ (::symlink ("..", f.getChildFile ("inner/up").getFullPathName().toRawUTF8()), 0);
          ASSERT_EQ (::symlink (".", f.getChildFile ("self").getFullPathName().toRawUTF8()), 0);
      } },
    { "FortyLevelsDeep", [] (const juce::File& f)
      {
          auto folder = f;

          // Forty nested folders named "d"; the preset at the bottom must not be listed.
          for (int i = 0; i < 40; ++i)
              folder = folder.getChildFile ("d");

          ASSERT_TRUE (folder.createDirectory());
          writeBytes (folder.getChildFile ("deep.kstl_preset"), "<p uid=\"{DEEP}\" preset_name=\"Deep\"/>");
      } },
};

class HostilePresetTest : public PresetFixture,
                          public ::testing::WithParamInterface<HostileCase>
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        // The folder names sort A, Hostile, Z, so one good preset lies on each side of the hostile
        // entry and the second shows that the scan carried on past it.
        writePreset ("A/good.kstl_preset", "Good", "{GOOD}", { { "drive", "0.3" } });
        GetParam().make (presetFolder.getChildFile ("Hostile"));
        writePreset ("Z/later.kstl_preset", "Later", "{LATER}", { { "drive", "0.8" } });
    }

    void expectSafeParameters()
    {
        for (auto* p : processor.getParameters())
        {
            // getValue gives the normalised value, so whatever the preset held, every parameter
            // must stay finite and within 0 to 1.
            const auto v = p->getValue();
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (32) << " " << v;
        }
    }

    /** Loads every preset of the list and checks what reaches the parameters. */
    void loadEverything()
    {
        // Item ids run from 1 to getItemCounter, so every listed entry is loaded, the default
        // included.
        for (int id = 1; id <= presetList().getItemCounter(); ++id)
        {
            manager().loadPresetByItemId (id);
            expectSafeParameters();

            cmn::PresetListEntry entry;

            if (presetList().findPresetByItemId (id, entry))
            {
                // "root:" would appear if the text of a file named by an external entity reached
                // the name; the length limit catches expanded entities and the 10 MB name.
                EXPECT_FALSE (entry.presetName.contains ("root:")) << id;
                EXPECT_LT (entry.presetName.length(), 1000) << id;
            }
        }
    }

    void expectGoodPresetsLoad()
    {
        // Loading the good presets after all the hostile ones shows that no earlier load left them
        // unloadable; each drive must match what SetUp wrote.
        for (const auto& [uid, drive] : { std::pair { "{GOOD}", 0.3f }, std::pair { "{LATER}", 0.8f } })
        {
            const auto id = entryOf (uid).itemId;
            ASSERT_GT (id, 0) << uid;
            ASSERT_TRUE (manager().loadPresetByItemId (id));
            EXPECT_FLOAT_EQ (valueOf ("drive"), drive) << uid;
        }
    }
};

TEST_P (HostilePresetTest, TheScanAndTheImportLoadNothingHarmfulAndTheOthersStillLoad)
{
    // Opening the editor builds the list, so the scan runs with the hostile entry already in
    // place.
    openEditor();

    loadEverything();
    expectGoodPresetsLoad();

    // Nothing unreadable is listed by its own uid, and a deep tree stops being scanned.
    EXPECT_EQ (entryOf ("{BAD}").itemId > 0, GetParam().listed);
    EXPECT_EQ (entryOf ("{DEEP}").itemId, 0);

    const auto bad = presetFolder.getChildFile ("Hostile/bad.kstl_preset");

    // Only cases that created Hostile/bad.kstl_preset have something to import; SymlinkLoop and
    // FortyLevelsDeep skip this part.
    if (cmn::pathIsTaken (bad))
    {
        manager().importPresetFiles ({ bad.getFullPathName() });
        settle();

        // Whatever was written is a small, readable preset without the hostile content.
        for (const auto& file : presetFolder.getChildFile ("User").findChildFiles (juce::File::findFiles, false, "*"))
        {
            // A written preset of 4096 bytes or more would mean hostile content was copied in.
            EXPECT_LT (file.getSize(), 4096) << file.getFileName();
            EXPECT_NE (cmn::SafeXmlReader::parseFile (file), nullptr) << file.getFileName();
        }

        loadEverything();
        expectGoodPresetsLoad();
    }
}

// The case's name field becomes the suffix of each instance, as in
// Files/HostilePresetTest.….../NamedPipe.
INSTANTIATE_TEST_SUITE_P (Files, HostilePresetTest, ::testing::ValuesIn (hostileCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

class PresetValuesTest : public PresetFixture
{
};

TEST_F (PresetValuesTest, NumbersThatAreNotFiniteAreMissingAndTheRestAreClamped)
{
    writeText ("bad.kstl_preset",
               "<p uid=\"{BAD}\" preset_name=\"Numbers\" in_level=\"nan\" bypass=\"inf\" out_level=\"-inf\" "
               "drive=\"-5\" blend=\"1e30\" bass=\"NaN\" middle=\"1e-400\" treble=\"x\" presence=\"-0\" "
               "overdrive=\"1e308\" level=\"-1e30\"/>");
    openEditor();
    const auto id = entryOf ("{BAD}").itemId;
    ASSERT_GT (id, 0);

    // Known values are set before loading, so a value the preset treats as missing shows up as
    // unchanged.
    setParameter ("in_level", 0.25f);
    setParameter ("bass", 0.5f);
    ASSERT_TRUE (manager().loadPresetByItemId (id));

    EXPECT_FLOAT_EQ (valueOf ("in_level"), 0.25f);   // nan: as if missing
    EXPECT_FLOAT_EQ (valueOf ("bass"), 0.5f);
    EXPECT_FLOAT_EQ (valueOf ("drive"), 0.0f);       // -5
    EXPECT_FLOAT_EQ (valueOf ("blend"), 1.0f);       // 1e30
    EXPECT_FLOAT_EQ (valueOf ("level"), 0.0f);       // -1e30
    EXPECT_FLOAT_EQ (valueOf ("overdrive"), 1.0f);   // 1e308
}

//==============================================================================
/** Saves over one preset file again and again, alternating two sets of values,
    until it is killed. A byte goes down the pipe after each save that finished. */
[[noreturn]] void saveForever (const juce::File& target, const juce::XmlElement& a, const juce::XmlElement& b, int doneFd)
{
    for (unsigned i = 0;; ++i)
    {
        // Odd i writes b and even i writes a, so each child's first save writes a; the result is
        // ignored because the loop only ends when the parent kills the child.
        PresetFiles::writePresetFile ((i & 1) != 0 ? b : a, target, true);
        const char done = 1;
        // One byte follows each finished save; the parent reads only the first.
        [[maybe_unused]] const auto written = ::write (doneFd, &done, 1);
    }
}

/** Waits until the saving child has finished its first save, so that a busy machine
    cannot kill every child before it wrote anything. */
bool waitForFirstSave (int doneFd)
{
    // Waits at most 30 s. If the child dies, its write end closes and poll still returns 1, but
    // read then returns 0, so the wait reports failure.
    pollfd poller { doneFd, POLLIN, 0 };

    if (::poll (&poller, 1, 30000) != 1)
        return false;

    char done = 0;
    return ::read (doneFd, &done, 1) == 1;
}

TEST (PresetSaveCrash, AKilledSaveLeavesTheOldOrTheNewFileNeverAHalfOne)
{
    const TemporaryFolder temporary;
    const auto& folder = temporary.getFile();
    ASSERT_TRUE (folder.isDirectory());
    const auto target = folder.getChildFile ("Bass.kstl_preset");

    // Long values make each write take long enough to be cut in the middle.
    juce::XmlElement oldValues ("Vexmora-Kestrelon"), newValues ("Vexmora-Kestrelon");
    oldValues.setAttribute ("drive", "0.25");
    newValues.setAttribute ("drive", "0.75");
    oldValues.setAttribute ("padding", juce::String::repeatedString ("o", 200000));
    newValues.setAttribute ("padding", juce::String::repeatedString ("n", 200000));
    // The target holds whole old values from the start, so a round killed before its first write
    // would still find a complete file.
    ASSERT_TRUE (PresetFiles::writePresetFile (oldValues, target, true).wasOk());

    // A fixed seed gives the same kill delays on every run.
    std::mt19937 random (7);
    std::uniform_int_distribution<int> delayMicroseconds (0, 20000);
    int seenNew = 0;

    for (int round = 0; round < 60; ++round)
    {
        int doneFds[2] {};
        ASSERT_EQ (::pipe (doneFds), 0);
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            ::close (doneFds[0]);
            // Even rounds save the new values first and odd rounds the old ones, so each kill can
            // land while either set is replacing the other.
            saveForever (target, round % 2 == 0 ? newValues : oldValues, round % 2 == 0 ? oldValues : newValues, doneFds[1]);
        }

        ::close (doneFds[1]);
        // The parent has already closed its copy of the write end, so a child that dies shows up
        // as end of file and not as a hang.
        const auto saved = waitForFirstSave (doneFds[0]);
        ::usleep ((useconds_t) delayMicroseconds (random));
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
        ::close (doneFds[0]);
        // Checked only after the child is reaped and the pipe closed, so a failed round leaves no
        // process or descriptor behind.
        ASSERT_TRUE (saved) << "round " << round;

        const auto xml = cmn::SafeXmlReader::parseFile (target);
        ASSERT_NE (xml, nullptr) << "round " << round;

        const auto drive = xml->getStringAttribute ("drive");
        const auto padding = xml->getStringAttribute ("padding");
        // Any other drive, or padding from the other set, would mean the file mixes two saves.
        ASSERT_TRUE (drive == "0.25" || drive == "0.75") << drive;
        EXPECT_EQ (padding, drive == "0.25" ? oldValues.getStringAttribute ("padding")
                                            : newValues.getStringAttribute ("padding"));
        seenNew += drive == "0.75" ? 1 : 0;
    }

    // At least one round must find the new values, or every kill came before the file had changed.
    EXPECT_GT (seenNew, 0);

    // Temporary files that the kills left behind are never preset files, and the
    // next save or scan of the folder removes them: their writers are gone.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_TRUE (file == target || cmn::AtomicFileWriter::isTemporaryFileName (file.getFileName())) << file.getFileName();

    // Afterwards only the target may remain, showing that each leftover was recognised as
    // temporary.
    PresetFiles::removeSaveLeftovers (folder);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*"), juce::Array<juce::File> { target });
}
} // namespace
