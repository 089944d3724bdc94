/*
 * Builds and lays out the main window. The constructor creates the toolbar, status bar, promotion
 * bar, hidden right panel, spectrum display, side-panel menu and preset manager; initialise() then
 * adds the product's control panel, raises the editor to its minimum size and creates the version
 * checker. resized() runs computeLayout and stores the spectrum area, which placeControlPanel,
 * getSpectrumPlotArea and getFrequencyLabels all read. The control panel's centre is kept in the
 * processor as fractions of that area, and placeAlong turns those fractions back into a position
 * clamped inside it. Menu entries are built once as text and action pairs, and choosing a row
 * hides the side panel and posts the action.
 */
#include "editor/PluginEditor.h"

#include "editor/MainMenuContent.h"
#include "editor/MainMenuHeader.h"
#include "editor/PluginAboutBox.h"
#include "editor/PluginControlPanel.h"
#include "editor/PluginPromoBar.h"
#include "editor/PluginRightPanel.h"
#include "editor/PluginSidePanel.h"
#include "editor/PluginStatusBar.h"
#include "editor/PluginToolbar.h"
#include "editor/StandaloneHost.h"
#include "editor/spectrum/SpectrumPanel.h"
#include "presets/PluginPresetCombo.h"
#include "presets/PluginPresetManager.h"
#include "processor/PluginProcessor.h"
#include "ui/FullClientDialog.h"
#include "ui/ModalWindows.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/PostSafely.h"
#include "update/MakerSite.h"
#include "update/VersionIsAppOfDateDialog.h"

#include <cmath>

namespace cmn
{
namespace
{
// Reported by getDefaultSize(); a derived editor may override that method.
constexpr int defaultWidth = 640;
constexpr int defaultHeight = 480;

// Extra width around the control panel, and the editor's least height when it is
// the stand-alone program's window (as a plug-in it only needs room round the panel).
constexpr int controlPanelMarginWidth = 120;
constexpr int standaloneMinimumHeight = 600;
// As a plug-in the least height is the panel's height plus this, which leaves room for the
// toolbar, status bar and label band. For example, a panel 300 high gives a minimum of 500.
constexpr int pluginExtraHeight = 200;

// The spectrum display draws inside its bounds less this margin.
constexpr int plotMargin = 3;

// Each frequency label is drawn in a box of this size, centred on its grid line.
constexpr int labelWidth = 50;
constexpr int labelHeight = 15;
// Keeps a label near the left edge from starting left of x = 3 once it is shifted by half its
// width.
constexpr int leftmostLabelX = 3;

// The menu font is 1.1 times the look-and-feel's main font, and a row is 2.5 times that. For
// example, a 16 px main font gives a 17.6 px menu font and 44 px rows.
constexpr float menuFontScale = 1.1f;
constexpr float menuRowScale = 2.5f;
constexpr int menuTextInset = 12;

// Clamps to 0..1. For example, position 150 of length 600 gives 0.25, position -20 gives 0 and
// position 700 gives 1.
float fractionOf (int position, int length) noexcept
{
    // A display of no size has no meaningful fraction: 0 instead of NaN.
    if (length <= 0)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, (float) position / (float) length);
}

/** The start of a panel of `panelLength` centred at `fraction` of the area's length,
    kept inside it; a panel longer than the area is aligned with its far edge. */
int placeAlong (int areaStart, int areaLength, float fraction, int panelLength) noexcept
{
    // Example with an area starting at 0, length 600 and a panel 200 long: fraction 0.25 gives
    // centre 150 and start 50; fraction 0.05 gives start -70, raised to 0; fraction 1 gives start
    // 500, lowered to 400.
    const auto centre = (int) std::nearbyint ((float) areaLength * fraction);
    auto start = areaStart + centre - panelLength / 2;
    start = juce::jmax (start, areaStart);
    // The upper clamp comes last, so for a panel 700 long in a 600 area the result is -100. The
    // panel then ends at the far edge and overflows at the start.
    return juce::jmin (start, areaStart + areaLength - panelLength);
}

// Any other engine name gives an empty string, and renderName stays empty.
juce::String shortEngineName (const juce::String& engine)
{
    if (engine.containsIgnoreCase ("Software"))
        return "SFT";

    if (engine.containsIgnoreCase ("Direct2D"))
        return "D3D";

    return {};
}
} // namespace

//==============================================================================
PluginEditor::PluginEditor (PluginProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse)
{
    // This sets the look and feel for every component that has none of its own, not just this
    // editor.
    juce::LookAndFeel::setDefaultLookAndFeel (PluginLookAndFeel::getInstance());

    // The editor itself (not its children) keeps receiving events while an overlay
    // dialog is open: files dropped on it, for one.
    FullClientDialog::letEventsThrough (*this);

    // With no parent the tooltip window sits on the desktop; tips appear after 700 ms of hovering.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
    tooltipWindow->setLookAndFeel (&getLookAndFeel());

    fillMainMenuItems();
    // The menu font must be set before createSidePanel(), which sizes the menu rows from it
    // through getMenuRowHeight().
    menuFont = PluginLookAndFeel::getInstance()->mainFont;
    menuFont.setHeight (menuFont.getHeight() * menuFontScale);

    createSidePanel();

    toolbar = std::make_unique<PluginToolbar> (*this);
    addAndMakeVisible (*toolbar);

    statusBar = std::make_unique<PluginStatusBar> (*this);
    addAndMakeVisible (*statusBar);

    promoBar = std::make_unique<PluginPromoBar> (*this);
    addAndMakeVisible (*promoBar);

    rightPanel = std::make_unique<PluginRightPanel> (*this);
    // Added hidden; computeLayout narrows the spectrum only while this panel is visible.
    addChildComponent (*rightPanel);

    // The editor labels the frequencies itself, under the display.
    spectrumPanel = std::make_unique<SpectrumPanel> (*this);
    spectrumPanel->showFrequencyLabels = false;
    spectrumPanel->repaint();
    addAndMakeVisible (*spectrumPanel);

    // Created after the toolbar, because it is given the toolbar's preset combo.
    presetManager = std::make_unique<PluginPresetManager> (processor, PluginPresetManager::getDefaultSubPath(),
                                                           toolbar->getPresetCombo());
}

PluginEditor::~PluginEditor()
{
    // An open dialog's content goes now, while everything it may use is still here.
    FullClientDialog::closeAllDialogsOver (*this);

    // With noRenderMode this only resets renderMode and renderName; the peer's engine is left as
    // it is.
    setRenderMode (noRenderMode);

    // The look and feel is detached before the tooltip window is deleted.
    tooltipWindow->setLookAndFeel (nullptr);
    tooltipWindow.reset();
}

void PluginEditor::createSidePanel()
{
    sidePanel = std::make_unique<PluginSidePanel> ("Panel");
    sidePanel->shadowWidth = 0;
    sidePanel->setDismissOnClickOutside (true);
    sidePanel->isAnimated = true;

    auto header = std::make_unique<MainMenuHeader>();
    // The title bar is as tall as the header component, read before ownership moves to the side
    // panel.
    sidePanel->titleBarHeight = header->getHeight();
    sidePanel->setTitleBarComponent (std::move (header), true);
    sidePanel->setContent (std::make_unique<MainMenuContent> (*this, getMenuRowHeight()));

    addAndMakeVisible (*sidePanel);

    // Every move of the side panel lays the editor out again.
    sidePanel->onPanelMove = [this] { resized(); };
    sidePanel->onPanelShowHide = [this] (bool isShowing) { sidePanelShownOrHidden (isShowing); };
}

void PluginEditor::sidePanelShownOrHidden (bool isShowing)
{
    if (! isShowing)
    {
        // When hidden, the layout waits for the hide animation to finish. The SafePointer skips
        // the call if the editor was deleted in the meantime.
        juce::Timer::callAfterDelay (PluginSidePanel::animationMilliseconds,
                                     [safeThis = juce::Component::SafePointer<PluginEditor> (this)]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->resized();
                                     });
        return;
    }

    resized();

    // When shown, accessibility focus moves to the side panel unless the panel itself already
    // holds it.
    if (auto* handler = sidePanel->getAccessibilityHandler(); handler != nullptr && ! handler->hasFocus (false))
        handler->grabFocus();
}

juce::Point<int> PluginEditor::getDefaultSize() const
{
    return { defaultWidth, defaultHeight };
}

void PluginEditor::initialise()
{
    // May be nullptr. Then no minimum size or resize limits are set, but the version checker is
    // still created.
    controlPanel = createControlPanel();

    if (controlPanel != nullptr)
    {
        controlPanel->createControls();

        // For example, a panel 400 x 300 needs at least 520 wide, and 500 high as a plug-in or 600
        // as the stand-alone program.
        const auto minimumWidth = controlPanel->getWidth() + controlPanelMarginWidth;
        const auto minimumHeight = juce::JUCEApplicationBase::isStandaloneApp()
                                       ? standaloneMinimumHeight
                                       : controlPanel->getHeight() + pluginExtraHeight;

        addAndMakeVisible (*controlPanel);

        // setSize changes the size here and so runs resized(). Otherwise resized() is called
        // directly, so the newly added panel is still placed.
        if (getWidth() < minimumWidth || getHeight() < minimumHeight)
            setSize (juce::jmax (getWidth(), minimumWidth), juce::jmax (getHeight(), minimumHeight));
        else
            resized();

        // The same maximum, PluginProcessor::maxEditorSize, bounds both width and height.
        setResizeLimits (minimumWidth, minimumHeight, PluginProcessor::maxEditorSize, PluginProcessor::maxEditorSize);
    }

    versionChecker = std::make_unique<PluginLatestVersionChecker> (MakerSite::getVersionDocumentUrl());
    versionChecker->onDownloadFailed = [this] (const juce::String& message) { showUpdateMessage (message, MessageDialog::Kind::warning); };
    versionChecker->onDownloadSucceeded = [this] (const juce::String& message) { showUpdateMessage (message); };
    // Set last, so the layouts that initialise() itself runs, including the raise to the minimum
    // size, do not yet write lastEditorSize.
    isInitialised = true;
}

//==============================================================================
void PluginEditor::checkForLatestUpdate()
{
    // The connectivity probe runs on the checker's thread, so the window never waits
    // for its time-outs; a failed probe comes back as the check's outcome.
    if (versionChecker == nullptr || versionChecker->isCheckInProgress())
        return;

    // The editor is the listener; the outcome arrives in versionCheckFinished().
    versionChecker->addListenerAndStart (this);
}

void PluginEditor::versionCheckFinished (PluginLatestVersionChecker& checker)
{
    enum class Outcome { noInternet, checkFailed, newVersion, upToDate };

    // The order of tests matters. A missing connection wins over a failure reason, and a new
    // version counts only once the check is done. Anything else is reported as up to date.
    const auto outcome = checker.wasInternetUnavailable()                      ? Outcome::noInternet
                       : checker.getFailureReason().isNotEmpty()               ? Outcome::checkFailed
                       : checker.isDone() && checker.isNewVersionAvailable()   ? Outcome::newVersion
                                                                               : Outcome::upToDate;
    // Built now and captured by value, so the deferred call does not read this part of the checker
    // later.
    const auto checkFailedText = VersionIsAppOfDateDialog::getCheckFailedText (checker.getRequestUrl(),
                                                                               checker.getFailureReason());

    // One modal window at a time: a result that arrives while one is open (the about
    // box, a preset question, an alert) is shown once that has closed.
    ModalWindows::callWhenNoneInFront (*this, [this, outcome, checkFailedText]
    {
        if (outcome == Outcome::noInternet)
            VersionIsAppOfDateDialog::showNoInternet (this);
        else if (outcome == Outcome::checkFailed)
            VersionIsAppOfDateDialog::show (this, checkFailedText, MessageDialog::Kind::warning);
        else if (outcome == Outcome::newVersion && versionChecker != nullptr)
            versionChecker->showNewVersionDialog();
        else
            VersionIsAppOfDateDialog::showUpToDate (this);
    });
}

void PluginEditor::showUpdateMessage (const juce::String& message, MessageDialog::Kind kind)
{
    ModalWindows::callWhenNoneInFront (*this, [this, message, kind] { VersionIsAppOfDateDialog::show (this, message, kind); });
}

//==============================================================================
PluginEditor::Layout PluginEditor::computeLayout (int width, int height, int promoBarHeight,
                                                  int rightPanelWidth, bool rightPanelVisible)
{
    Layout layout;
    auto rest = height;
    auto spectrumWidth = width;

    // Each strip takes at most what is left, so a short editor gets strips of zero height, never
    // negative ones.
    const auto toolbar = juce::jmin (rest, toolbarHeight);
    layout.toolbar = { 0, 0, width, toolbar };
    rest -= toolbar;
    const auto top = toolbar;

    // Strips are taken from the bottom: first the promotion bar, then the status bar above it. For
    // example, 640 x 480 with a 40 px promo bar gives promo y 440, status y 410, and a spectrum of
    // 0, 30, 640, 360.
    if (promoBarHeight > 0)
    {
        const auto promo = juce::jmin (rest, promoBarHeight);
        layout.promoBar = { 0, top + rest - promo, width, promo };
        rest -= promo;
    }

    const auto status = juce::jmin (rest, statusBarHeight);
    layout.statusBar = { 0, top + rest - status, width, status };
    rest -= status;

    // Set even while hidden, so the panel already has its place when it is shown.
    layout.rightPanel = { width - rightPanelWidth, top, rightPanelWidth, rest };

    if (rightPanelVisible)
        spectrumWidth = width - juce::jmin (width, rightPanelWidth);

    // The band between the display and the status bar carries the frequency labels.
    layout.spectrum = { 0, top, spectrumWidth, juce::jmax (rest - frequencyLabelBandHeight, 0) };
    return layout;
}

void PluginEditor::resized()
{
    // Only after initialise(); see the flag's assignment there.
    if (isInitialised)
        processor.lastEditorSize = { getWidth(), getHeight() };

    // Once removePromoBar() has run, the bar height passed here is 0 and its space goes to the
    // other parts.
    const auto layout = computeLayout (getWidth(), getHeight(), promoBar != nullptr ? PluginPromoBar::barHeight : 0,
                                       rightPanel != nullptr ? rightPanel->getWidth() : 0,
                                       rightPanel != nullptr && rightPanel->isVisible());

    if (toolbar != nullptr)
        toolbar->setBounds (layout.toolbar);

    if (statusBar != nullptr)
        statusBar->setBounds (layout.statusBar);

    if (promoBar != nullptr)
        promoBar->setBounds (layout.promoBar);

    if (rightPanel != nullptr)
        rightPanel->setBounds (layout.rightPanel);

    // Stored before placeControlPanel(), which reads it. getSpectrumPlotArea() and
    // getFrequencyLabels() also read it.
    spectrumArea = layout.spectrum;

    if (spectrumPanel != nullptr)
        spectrumPanel->setBounds (spectrumArea);

    placeControlPanel();
}

void PluginEditor::removePromoBar()
{
    if (promoBar == nullptr)
        return;

    // Removed as a child before it is deleted, then the layout is redone without it.
    removeChildComponent (promoBar.get());
    promoBar.reset();
    resized();
}

//==============================================================================
void PluginEditor::placeControlPanel()
{
    if (controlPanel == nullptr)
        return;

    const auto area = spectrumArea;
    const auto centre = processor.controlPanelCentre;
    const auto panelWidth = controlPanel->getWidth();
    const auto panelHeight = controlPanel->getHeight();

    // Only the position changes; the panel keeps its own size.
    controlPanel->setBounds (placeAlong (area.getX(), area.getWidth(), centre.x, panelWidth),
                             placeAlong (area.getY(), area.getHeight(), centre.y, panelHeight),
                             panelWidth, panelHeight);
}

juce::Point<float> PluginEditor::controlPanelCentreToFraction (juce::Point<int> screenPosition) const
{
    // Without a control panel the result is (0, 0).
    if (controlPanel == nullptr)
        return {};

    // Screen to editor coordinates, then relative to the spectrum area. For example, an area at
    // (0, 30) of 640 x 360 and an editor point (320, 210) give (320, 180), which is (0.5, 0.5).
    const auto inArea = getLocalPoint (nullptr, screenPosition) - spectrumArea.getPosition();
    return { fractionOf (inArea.x, spectrumArea.getWidth()),
             fractionOf (inArea.y, spectrumArea.getHeight()) };
}

//==============================================================================
juce::Rectangle<int> PluginEditor::getSpectrumPlotArea() const noexcept
{
    // 3 px in on each side, never a negative size. For example, (0, 30, 640, 360) becomes (3, 33,
    // 634, 354).
    return { spectrumArea.getX() + plotMargin, spectrumArea.getY() + plotMargin,
             juce::jmax (0, spectrumArea.getWidth() - 2 * plotMargin),
             juce::jmax (0, spectrumArea.getHeight() - 2 * plotMargin) };
}


std::vector<PluginEditor::FrequencyLabel> PluginEditor::getFrequencyLabels() const
{
    std::vector<FrequencyLabel> labels;
    const auto& frequencies = processor.spectrumGridFrequencies;

    // With fewer than two frequencies there are no labels; otherwise the loop labels every
    // frequency but the last.
    if (frequencies.size() < 2)
        return labels;

    const auto plot = getSpectrumPlotArea();

    for (size_t i = 0; i + 1 < frequencies.size(); ++i)
    {
        const auto f = frequencies[i];
        const auto proportion = SpectrumPanel::frequencyToProportion (f);
        // The box is centred on the grid line, but never left of x = 3. For example, plot x 3,
        // width 634 and proportion 0.5 give 3 + 317 - 25 = 295. The top sits at the spectrum's
        // bottom, inside the 20 px label band.
        const auto x = juce::jmax (leftmostLabelX,
                                   juce::roundToInt ((float) plot.getX() + (float) plot.getWidth() * proportion
                                                     - (float) labelWidth * 0.5f));

        labels.push_back ({ SpectrumPanel::frequencyLabelText (f), { x, spectrumArea.getBottom(), labelWidth, labelHeight } });
    }

    return labels;
}

void PluginEditor::paint (juce::Graphics& g)
{
    const auto& lf = *PluginLookAndFeel::getInstance();

    g.fillAll (lf.windowBackgroundColour);

    g.setColour (lf.rowColours[3]);
    // The toolbar strip's colour is painted behind the toolbar, limited to the editor's height.
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), toolbarHeight));

    g.setColour (juce::Colour (0xffc0c0c0));
    g.setFont (lf.mainFont.withHeight (14.0f));

    for (const auto& label : getFrequencyLabels())
        g.drawFittedText (label.text, label.box, juce::Justification::centred, 1, 0.0f);
}

//==============================================================================
void PluginEditor::setRenderMode (int mode)
{
    // Cleared first, so any early return leaves no stale engine name.
    renderName = {};

    if (mode == noRenderMode)
    {
        renderMode = noRenderMode;
        return;
    }

    // The top-level window's peer is preferred; the editor's own peer is the fallback.
    auto* peer = getTopLevelComponent()->getPeer();

    if (peer == nullptr)
        peer = getPeer();

    // With no peer, for example before the editor is on screen, renderMode keeps its previous
    // value.
    if (peer == nullptr)
        return;

    // Only an engine the window offers is asked for; the X11 window has only the
    // software renderer, so the choice falls back to it.
    const auto engines = peer->getAvailableRenderingEngines();
    // An index the window does not offer falls back to engine 0. For example, mode 1 on a peer
    // with a single engine selects 0.
    const auto index = juce::isPositiveAndBelow (mode, engines.size()) ? mode : 0;
    peer->setCurrentRenderingEngine (index);

    // The name comes from the engine the peer reports as current after the request.
    renderName = shortEngineName (engines[peer->getCurrentRenderingEngine()]);
    renderMode = index;
}

void PluginEditor::parentHierarchyChanged()
{
    // Being attached to a parent requests engine 1; being detached selects none.
    setRenderMode (getParentComponent() != nullptr ? 1 : noRenderMode);
}

//==============================================================================
bool PluginEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A window of its own in front (the new-version window, an alert) lets no drop
    // through to the editor: the drag is refused, so it shows that it was not taken.
    // Under an overlay dialog a drop is taken, and waits for the dialog.
    return presetManager != nullptr && ! ModalWindows::isWindowOfItsOwnInFront (*this)
        && presetManager->isInterestedInPresetFiles (files);
}

void PluginEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Whether the drop is taken was already decided by isInterestedInFileDrag().
    if (presetManager != nullptr)
        presetManager->importPresetFiles (files);
}

//==============================================================================
void PluginEditor::fillMainMenuItems()
{
    const auto standalone = juce::JUCEApplicationBase::isStandaloneApp();

    // Stand-alone only: the audio settings entry comes first and Quit comes last.
    if (standalone)
    {
        menuItems.push_back ({ "Audio/MIDI Settings...", [this]
        {
            postSafely (*this, [] (PluginEditor& editor)
            {
                // The settings window opens only when a StandaloneHost is found for the editor.
                if (auto* host = StandaloneHost::find (editor))
                    host->showAudioSettings (editor);
            });
        } });
    }

    menuItems.push_back ({ "Reset to defaults", [this]
    {
        if (presetManager != nullptr)
            presetManager->resetToDefaultPreset();
    } });

    menuItems.push_back ({ "Open preset folder...", [this]
    {
        if (presetManager != nullptr)
            presetManager->openPresetFolder();
    } });

    menuItems.push_back ({ "Check for latest update...", [this]
    {
        postSafely (*this, [] (PluginEditor& editor) { editor.checkForLatestUpdate(); });
    } });

    menuItems.push_back ({ "About...", [this] { PluginAboutBox::show (*this); } });

    if (standalone)
    {
        menuItems.push_back ({ "Quit", []
        {
            // The same as the system's quit request: state first, open dialogs closed.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        } });
    }
}

const std::vector<MainMenuItem>& PluginEditor::getMainMenuItems() const
{
    return menuItems;
}

int PluginEditor::getMenuRowHeight() const noexcept
{
    return juce::roundToInt (menuFont.getHeight() * menuRowScale);
}

int PluginEditor::getNumRows()
{
    return (int) getMainMenuItems().size();
}

void PluginEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto& lf = *PluginLookAndFeel::getInstance();

    if (rowIsSelected)
        lf.fillRowBackground (g, 0, 0, width, height, 1);

    // An out-of-range row gets only the selection background and no text.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    g.setFont (menuFont);
    g.setColour (lf.textColour);
    // The text is inset 12 px on each side, and the width never goes negative.
    g.drawText (getMainMenuItems()[(size_t) row].text,
                juce::Rectangle<int> (menuTextInset, 0, juce::jmax (width - 2 * menuTextInset, 0), juce::jmax (height, 0)),
                juce::Justification::centredLeft, true);
}

void PluginEditor::selectedRowsChanged (int lastRowSelected)
{
    if (sidePanel == nullptr)
        return;

    // The panel is hidden before the selection is cleared and before any action runs.
    sidePanel->showOrHide (false);

    // Clearing the selection reports itself here again, with no row.
    if (auto* content = dynamic_cast<MainMenuContent*> (sidePanel->getContent()))
        content->getList().deselectAllRows();

    // The re-entrant call caused by deselecting carries no valid row and ends here.
    if (! juce::isPositiveAndBelow (lastRowSelected, getNumRows()))
        return;

    // The row is captured by value and checked again against the items when the call runs. An
    // entry without an action is skipped.
    postSafely (*this, [lastRowSelected] (PluginEditor& editor)
    {
        const auto& items = editor.getMainMenuItems();

        if (juce::isPositiveAndBelow (lastRowSelected, (int) items.size()) && items[(size_t) lastRowSelected].action)
            items[(size_t) lastRowSelected].action();
    });
}

juce::MouseCursor PluginEditor::getMouseCursorForRow (int)
{
    // Every row shows the same pointing-hand cursor.
    return juce::MouseCursor::PointingHandCursor;
}
} // namespace cmn
