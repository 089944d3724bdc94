/*
 * Hands the framework a factory for the standalone plugin app, then runs the framework's main loop
 * with the command line.
 */
#include "app/StndlPluginApp.h"

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new cmn::StndlPluginApp();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
