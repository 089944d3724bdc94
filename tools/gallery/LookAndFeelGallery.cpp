/*
 * Fills a GallerySheet with pictures of the program's controls as the plugin look-and-feel draws
 * them. addLookAndFeelPieces adds four sections in order, each filled by a helper that builds
 * controls on the stack, forces them into states such as hovered, pressed, disabled or on, and
 * snapshots them. The popup menu, tooltips and alerts are drawn by calling the look-and-feel's own
 * drawing methods with chosen contents. Only the title-bar helper puts a window on the desktop and
 * runs the message loop, so that it can show an active window.
 */
#include "LookAndFeelGallery.h"

#include "ui/BinResManager.h"
#include "ui/DismissButton.h"
#include "ui/IconButtons.h"
#include "ui/PluginLookAndFeel.h"

namespace kestrelon::gallery
{
namespace
{
    // A state to picture: the drawn button state plus the enabled and toggle flags, which default
    // to an enabled button that is off.
    struct ButtonState
    {
        const char* name;
        juce::Button::ButtonState state;
        bool enabled = true;
        bool on = false;
    };

    // The "on" row keeps the normal state and differs only by its toggle flag.
    const ButtonState buttonStates[] = {
        { "rest",     juce::Button::buttonNormal },
        { "over",     juce::Button::buttonOver },
        { "down",     juce::Button::buttonDown },
        { "disabled", juce::Button::buttonNormal, false },
        { "on",       juce::Button::buttonNormal, true, true },
    };

    juce::Image stateSnapshot (juce::Button& button, const ButtonState& s)
    {
        // The state is set last, after the flags, so the state chosen here is the one drawn.
        button.setEnabled (s.enabled);
        button.setToggleState (s.on, juce::dontSendNotification);
        button.setState (s.state);
        return snapshot (button);
    }

    void addTextButtons (GallerySheet& sheet)
    {
        juce::TextButton button ("Save");
        // Lets the button hold a toggled state, so the "on" row shows a toggled text button; its
        // caption says it is drawn as at rest.
        button.setClickingTogglesState (true);
        button.setSize (110, 32);

        for (const auto& s : buttonStates)
            sheet.addPiece ("text button, " + juce::String (s.name) + (s.on ? " (drawn as at rest)" : ""),
                            stateSnapshot (button, s));

        // Three buttons joined into one bar: only the outer corners are rounded.
        juce::Component bar;
        // Wide enough for three 90-pixel buttons side by side with no space between them.
        bar.setSize (3 * 90, 32);
        juce::TextButton left ("Yes"), middle ("No"), right ("Cancel");
        left.setConnectedEdges (juce::Button::ConnectedOnRight);
        middle.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        right.setConnectedEdges (juce::Button::ConnectedOnLeft);
        int x = 0;
        for (auto* b : { &left, &middle, &right })
        {
            bar.addAndMakeVisible (b);
            b->setBounds (x, 0, 90, 32);
            x += 90;
        }
        // Set after the buttons were added and made visible; the icon rows below explain why that
        // order is kept.
        middle.setState (juce::Button::buttonOver);
        sheet.addPiece ("connected edges, middle under the mouse", snapshot (bar));

        sheet.endRow();

        juce::ToggleButton toggle ("Mute input");
        toggle.setSize (160, 28);

        // Toggles skip the pressed picture: rows 0, 1, 3 and 4 are rest, over, disabled and on.
        for (const auto& s : { buttonStates[0], buttonStates[1], buttonStates[3], buttonStates[4] })
            sheet.addPiece ("toggle, " + juce::String (s.name), stateSnapshot (toggle, s));

        sheet.endRow();
    }

    void addIconButtons (GallerySheet& sheet)
    {
        // The toolbar's icons, then the panels' close icon.
        const std::pair<int, const char*> toolbarIcons[] = {
            { 21, "menu" }, { 27, "undo" }, { 24, "redo" }, { 11, "save" }, { 26, "save as" },
            { 22, "previous" }, { 17, "next" }, { 10, "delete" }, { 12, "close" }
        };

        // Each state gets its own row with fresh buttons, so no state carries over to the next
        // picture.
        for (const auto& s : buttonStates)
        {
            juce::Component row;
            // 40 pixels per icon: a 36-pixel button and a 4-pixel space.
            row.setSize ((int) std::size (toolbarIcons) * 40, 36);
            std::vector<std::unique_ptr<juce::DrawableButton>> buttons;

            for (const auto& [id, name] : toolbarIcons)
            {
                auto b = cmn::createIconButton (id);
                // The count before this button is pushed gives its slot in the row.
                b->setBounds ((int) buttons.size() * 40, 0, 36, 36);
                row.addAndMakeVisible (*b);
                buttons.push_back (std::move (b));
            }

            // After adding: becoming visible resets a button's state to where the mouse is.
            for (auto& b : buttons)
            {
                b->setEnabled (s.enabled);
                b->setToggleState (s.on, juce::dontSendNotification);
                b->setState (s.state);
            }

            sheet.addPiece ("icon buttons, " + juce::String (s.name), snapshot (row));
        }

        sheet.endRow();

        cmn::DismissButton dismiss;
        dismiss.setSize (32, 32);

        // The dismiss button is pictured only at rest, under the mouse and pressed.
        for (const auto& s : { buttonStates[0], buttonStates[1], buttonStates[2] })
            sheet.addPiece ("dismiss, " + juce::String (s.name), stateSnapshot (dismiss, s));

        sheet.endRow();
    }

    void addComboBoxAndSlider (GallerySheet& sheet)
    {
        juce::ComboBox combo;
        combo.addItem ("default", 1);
        combo.addItem ("Warm Growl", 2);
        combo.setSelectedId (2, juce::dontSendNotification);
        combo.setSize (220, 30);
        sheet.addPiece ("combo box", snapshot (combo));

        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        slider.setRange (0.0, 100.0, 1.0);
        slider.setValue (35.0, juce::dontSendNotification);
        slider.setSize (260, 30);
        sheet.addPiece ("slider", snapshot (slider));

        juce::Label label ({}, "Label in the main font");
        label.setSize (220, 30);
        sheet.addPiece ("label", snapshot (label));

        sheet.endRow();
    }

    /** A popup menu drawn row by row as the framework lays one out. */
    juce::Image popupMenu()
    {
        // Draws straight through the look-and-feel, without opening a real menu.
        auto* lf = cmn::PluginLookAndFeel::getInstance();

        enum class Kind { item, header, separator };

        struct Row
        {
            Kind kind;
            juce::String text;
            bool active, highlighted, ticked, subMenu;
            juce::String shortcut;
        };

        // Columns after the text are active, highlighted, ticked and sub-menu, with an optional
        // shortcut; one row is both inactive and highlighted.
        const Row rows[] = {
            { Kind::header,    "Factory",             true,  false, false, false, {} },
            { Kind::item,      "default",             true,  false, true,  false, {} },
            { Kind::item,      "Warm Growl",          true,  true,  false, false, {} },
            { Kind::item,      "Fuzz Wall (missing)", false, true,  false, false, {} },
            { Kind::separator, {},                    true,  false, false, false, {} },
            { Kind::header,    "User",                true,  false, false, false, {} },
            { Kind::item,      "My Sound",            true,  false, false, false, "Ctrl+S" },
            { Kind::item,      "More",                true,  false, false, true,  {} },
        };

        int width = 0, height = 0;
        std::vector<int> heights;

        for (const auto& r : rows)
        {
            int w = 0, h = 0;
            // Each row's height comes from the look-and-feel, as for a real menu; the widest row
            // sets the width, and the heights are kept to place the rows while drawing.
            lf->getIdealPopupMenuItemSize (r.text, r.kind == Kind::separator, 0, w, h);
            heights.push_back (h);
            width = juce::jmax (width, w);
            height += h;
        }

        width += 40;
        const int border = 2;
        // The total height plus a 2-pixel border above and below; the rows start at that border.
        juce::Image picture (juce::Image::ARGB, width, height + 2 * border, true);
        juce::Graphics g (picture);
        lf->drawPopupMenuBackground (g, picture.getWidth(), picture.getHeight());

        int y = border;

        for (size_t i = 0; i < std::size (rows); ++i)
        {
            const auto& r = rows[i];
            // Each row spans the full width of the picture.
            const juce::Rectangle<int> area (0, y, width, heights[i]);

            if (r.kind == Kind::header)
                lf->drawPopupMenuSectionHeader (g, area, r.text);
            else
                lf->drawPopupMenuItem (g, area, r.kind == Kind::separator, r.active, r.highlighted, r.ticked, r.subMenu,
                                       r.text, r.shortcut, nullptr, nullptr);

            y += heights[i];
        }

        return picture;
    }

    juce::Image tooltip (const juce::String& text)
    {
        auto* lf = cmn::PluginLookAndFeel::getInstance();
        // A 4000-pixel area leaves the tooltip room for its full size; only the width and height
        // of the result are used, so it is drawn from the corner.
        const auto bounds = lf->getTooltipBounds (text, { 0, 0 }, { 0, 0, 4000, 4000 });
        juce::Image picture (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics g (picture);
        lf->drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
        return picture;
    }

    juce::Image alert (juce::MessageBoxIconType type, const juce::String& title, const juce::String& message,
                       const juce::StringArray& buttons)
    {
        auto* lf = cmn::PluginLookAndFeel::getInstance();
        // A StringArray returns an empty string for an index past its end, so the unused button
        // texts are empty, and buttons.size() says how many buttons to make. The window is owned
        // here and deleted once it has been snapshotted.
        std::unique_ptr<juce::AlertWindow> window (lf->createAlertWindow (title, message,
                                                                          buttons[0], buttons[1], buttons[2],
                                                                          type, buttons.size(), nullptr));
        return snapshot (*window);
    }

    void addMenuTooltipAndAlerts (GallerySheet& sheet)
    {
        sheet.addPiece ("popup menu: header, ticked, highlighted, inactive highlighted, separator, shortcut, sub-menu",
                        popupMenu());
        sheet.addPiece ("tooltip", tooltip ("Save preset"));
        sheet.addPiece ("tooltip, long", tooltip ("Drag the control panel to move it. Double-click a knob's "
                                                  "value to type a number; Alt-click resets it."));
        sheet.endRow();

        sheet.addPiece ("alert, warning", alert (juce::MessageBoxIconType::WarningIcon, "Audio device",
                                                 "The audio device could not be opened.", { "OK" }));
        sheet.addPiece ("alert, info", alert (juce::MessageBoxIconType::InfoIcon, "Presets",
                                              "The preset was saved.", { "OK", "Show folder" }));
        sheet.addPiece ("alert, question, three buttons",
                        alert (juce::MessageBoxIconType::QuestionIcon, "Unsaved changes",
                               "Save the changes to \"Warm Growl\"?", { "Yes", "No", "Cancel" }));
        sheet.endRow();
    }

    void addTitleBars (GallerySheet& sheet)
    {
        juce::DocumentWindow window ("Vexmora-Kestrelon", juce::Colour (0xff0e1621),
                                     juce::DocumentWindow::allButtons, false);
        // The framework's own title bar is drawn by the look-and-feel and appears in the snapshot.
        window.setUsingNativeTitleBar (false);
        window.setTitleBarTextCentred (false);
        window.setIcon (cmn::BinResManager::getImage (29));
        window.setBounds (0, 0, 560, 120);

        const auto titleBar = [&window]
        {
            // Keeps the title bar and 4 pixels below it; createCopy gives the piece its own
            // pixels, apart from the full snapshot.
            return snapshot (window).getClippedImage ({ 0, 0, window.getWidth(), window.getTitleBarHeight() + 4 })
                                    .createCopy();
        };

        sheet.addPiece ("title bar, inactive window", titleBar());

        // Shown on the (private) display and given the focus, the window becomes the active one.
        window.addToDesktop();
        window.setVisible (true);
        window.toFront (true);
        // Waits at most 3 seconds, running the message loop in 20 ms steps; if the window is not
        // activated by then, the caption says so instead of the run failing.
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 3000;

        while (! window.isActiveWindow() && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        sheet.addPiece (window.isActiveWindow() ? "title bar, active window" : "title bar (could not be activated)",
                        titleBar());

        const std::pair<juce::Button*, const char*> hovered[] = {
            { window.getCloseButton(), "close" },
            { window.getMaximiseButton(), "maximise" },
            { window.getMinimiseButton(), "minimise" },
        };

        for (const auto& [button, name] : hovered)
        {
            // One button at a time is hovered and then put back, so each picture shows only one
            // hovered button.
            button->setState (juce::Button::buttonOver);
            sheet.addPiece ("title bar buttons, " + juce::String (name) + " under the mouse", titleBar());
            button->setState (juce::Button::buttonNormal);
        }

        // Left toggled for the last picture, which shows the maximise button as for a maximised
        // window.
        window.getMaximiseButton()->setToggleState (true, juce::dontSendNotification);
        sheet.addPiece ("title bar buttons, window maximised", titleBar());
        sheet.endRow();
    }
} // namespace

// The sections appear on the sheet in the order they are added here.
void addLookAndFeelPieces (GallerySheet& sheet)
{
    sheet.addSection ("Buttons");
    addTextButtons (sheet);
    addIconButtons (sheet);

    sheet.addSection ("Controls");
    addComboBoxAndSlider (sheet);

    sheet.addSection ("Menus, tooltips, alerts");
    addMenuTooltipAndAlerts (sheet);

    sheet.addSection ("Title bar");
    addTitleBars (sheet);
}

} // namespace kestrelon::gallery
