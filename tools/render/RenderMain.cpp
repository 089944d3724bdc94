// kestrelon-render: runs a WAV file through the product processor, block by block at
// the file's sample rate, and writes the result as a 32-bit float WAV.
//
//   kestrelon-render IN.wav OUT.wav [--block N] [id=value ...]
//
// Parameter values are given by ID in their own units: 0..100 for the product's
// parameters, 0..1 for "in_level", "out_level" and "bypass".

#include "processor/KestrelonProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <optional>

namespace
{
constexpr int defaultBlockSize = 512;
constexpr int largestBlockSize = 1 << 16;

struct Settings
{
    juce::File input, output;
    int blockSize = defaultBlockSize;
    juce::StringPairArray values;   // parameter ID -> value text, in the order given
};

void printUsage()
{
    std::cerr << "usage: kestrelon-render IN.wav OUT.wav [--block N] [id=value ...]\n"
                 "  values are in each parameter's own units: 0..100 for drive, blend, bass, middle,\n"
                 "  treble, presence, overdrive and level; 0..1 for in_level, out_level and bypass\n";
}

// Sorts arguments into --block, id=value pairs and everything else, which counts as a file;
// exactly two files are needed, input then output, and any problem prints a message and gives
// nullopt, which main turns into exit code 2.
std::optional<Settings> parseArguments (const juce::StringArray& args)
{
    Settings settings;
    juce::StringArray files;

    for (auto i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--block")
        {
            // When --block is the last argument, args[++i] is out of range and StringArray returns
            // an empty string, which fails the check below.
            const auto text = args[++i].trim();

            // At most six digits keeps getIntValue clear of overflow before the range test;
            // isPositiveAndNotGreaterThan accepts 0, hence the separate zero check, and "070000"
            // reads as 70000 and is rejected.
            const auto isWholeNumber = text.isNotEmpty() && text.length() <= 6 && text.containsOnly ("0123456789");

            if (! isWholeNumber || ! juce::isPositiveAndNotGreaterThan (text.getIntValue(), largestBlockSize)
                || text.getIntValue() == 0)
            {
                std::cerr << "kestrelon-render: --block needs a whole number from 1 to " << largestBlockSize << "\n";
                return std::nullopt;
            }

            settings.blockSize = text.getIntValue();
        }
        else if (arg.containsChar ('=') && ! arg.startsWith ("="))
        {
            settings.values.set (arg.upToFirstOccurrenceOf ("=", false, false),
                                 arg.fromFirstOccurrenceOf ("=", false, false));
        }
        else
        {
            files.add (arg);
        }
    }

    if (files.size() != 2)
    {
        printUsage();
        return std::nullopt;
    }

    settings.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    settings.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return settings;
}

/** A value in the parameter's own units, or nothing (with a message) when the text is
    not a number inside the parameter's range. */
std::optional<float> parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto range = parameter.getNormalisableRange().getRange();
    const auto value = trimmed.getDoubleValue();
    // The character filter rejects text such as "5k" that getDoubleValue would still read as 5;
    // the range test is inclusive, so on a 0..100 parameter "100" passes and "150" fails.
    const auto looksNumeric = trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.-+eE");

    if (! looksNumeric || ! std::isfinite (value) || value < range.getStart() || value > range.getEnd())
    {
        std::cerr << "kestrelon-render: " << parameter.paramID << " needs a number from " << range.getStart()
                  << " to " << range.getEnd() << ", not \"" << text << "\"\n";
        return std::nullopt;
    }

    return (float) value;
}

// Applies values one ID at a time and stops at the first unknown ID or bad value, so earlier ones
// may already be set when it returns false.
bool applyParameterValues (KestrelonProcessor& processor, const juce::StringPairArray& values)
{
    for (const auto& id : values.getAllKeys())
    {
        auto* parameter = processor.parameterTree.getParameter (id);

        if (parameter == nullptr)
        {
            juce::StringArray known;

            for (auto* p : processor.getParameters())
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                    known.add (withId->paramID);

            std::cerr << "kestrelon-render: no parameter \"" << id << "\"; the IDs are " << known.joinIntoString (", ") << "\n";
            return false;
        }

        const auto value = parseValue (*parameter, values[id]);

        if (! value.has_value())
            return false;

        // setValueNotifyingHost takes a normalised value, so the value in the parameter's units
        // goes through convertTo0to1 first; on a linear 0..100 range, 25 becomes 0.25.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (*value));
    }

    return true;
}

// The same mono or stereo set goes on both the input and output bus; the result is the processor's
// own answer to that layout.
bool setChannelLayout (KestrelonProcessor& processor, int numChannels)
{
    if (numChannels != 1 && numChannels != 2)
    {
        std::cerr << "kestrelon-render: the processor takes mono or stereo files, not " << numChannels << " channels\n";
        return false;
    }

    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    return processor.setBusesLayout ({ { set }, { set } });
}

int render (const Settings& settings)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (auto stream = settings.input.createInputStream())
        reader.reset (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
    {
        std::cerr << "kestrelon-render: cannot read \"" << settings.input.getFullPathName() << "\" as a WAV file\n";
        return 1;
    }

    const auto numChannels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;

    KestrelonProcessor processor;

    if (! setChannelLayout (processor, numChannels) || ! applyParameterValues (processor, settings.values))
        return 1;

    // The smoothing targets are set by the processor's asynchronous update; run it now,
    // then prepare, which starts every value at its target instead of ramping from 0.
    processor.handleUpdateNowIfNeeded();
    // Setting the rate and block size before prepareToPlay makes the processor's getSampleRate and
    // getBlockSize agree with the values it is prepared with.
    processor.setRateAndBufferSizeDetails (sampleRate, settings.blockSize);
    processor.prepareToPlay (sampleRate, settings.blockSize);

    juce::TemporaryFile temporary (settings.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (auto stream = temporary.getFile().createOutputStream())
    {
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

        // Released only on success: if no writer comes back, the unique_ptr still owns the stream
        // and deletes it.
        if (writer != nullptr)
            stream.release();   // the writer owns it now
    }

    if (writer == nullptr)
    {
        std::cerr << "kestrelon-render: cannot write \"" << settings.output.getFullPathName() << "\"\n";
        return 1;
    }

    juce::AudioBuffer<float> buffer (numChannels, settings.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < reader->lengthInSamples; position += settings.blockSize)
    {
        // Every block is full except possibly the last: 1000 samples at block size 512 give blocks
        // of 512 and 488.
        const auto length = (int) juce::jmin ((juce::int64) settings.blockSize, reader->lengthInSamples - position);
        // Shrinking for the last block keeps the allocation instead of reallocating; the contents
        // are overwritten by the read that follows.
        buffer.setSize (numChannels, length, false, false, true);
        reader->read (&buffer, 0, length, position, true, true);
        processor.processBlock (buffer, midi);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, length))
        {
            std::cerr << "kestrelon-render: writing \"" << settings.output.getFullPathName() << "\" failed\n";
            return 1;
        }
    }

    processor.releaseResources();
    writer.reset();   // flushes the header

    // Until here the output lives in a temporary file that is deleted on any early return, so an
    // existing OUT.wav is replaced only after a complete render.
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "kestrelon-render: cannot replace \"" << settings.output.getFullPathName() << "\"\n";
        return 1;
    }

    return 0;
}
} // namespace

// Exit codes: 0 on success, 1 when reading, setup or writing fails, 2 for bad arguments.
int main (int argc, char* argv[])
{
    // The processor's parameter tree and its updates need the message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;

    // Skips the program name; arguments are read as UTF-8.
    for (auto i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto settings = parseArguments (args);
    return settings.has_value() ? render (*settings) : 2;
}
