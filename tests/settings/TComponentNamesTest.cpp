/*
 * Checks the table of windows, components and their design texts that settings lookups use.
 * IsKnownComponent and IsKnownProperty answer for a window section, a component and an edition
 * value, ignoring case. DesignText gives a component's built-in text for one TEdition. Windows()
 * exposes the whole table, so the tests can check that no window holds two names that differ only
 * in case, and that every design text is a property that can be set and whose kind is known.
 */
#include "settings/TComponentNames.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace
{

using settings::kBothEditions;
using settings::kCurrentEdition;
using settings::kEarlierEdition;

// Lookups as language files make them: names without regard to case, each build with its own
// windows and components.
struct TLookupCase
{
    const char* name;
    const char* section;
    const char* component;
    const char* property; // nullptr: only the component is looked up
    unsigned editions;
    bool known;
};

void PrintTo(const TLookupCase& c, std::ostream* os)
{
    *os << c.name;
}

// An empty component name stands for the window itself. A property counts only where that kind of
// component has it: a dialog has Title but no Caption, a spin edit's Text is not language text,
// and Font and dotted sub-properties are never reachable.
const TLookupCase kLookupCases[] = {
    {"menu_item_caption", "FrmVelmora", "PM_DelSel", "Caption", kBothEditions, true},
    {"names_any_case", "frmvelmora", "comboboxsize", "ITEMS", kBothEditions, true},
    {"window_itself_by_empty_name", "FrmOutputFolder", "", "Caption", kBothEditions, true},
    {"dialog_title", "FrmVelmora", "SaveDialog1", "Title", kBothEditions, true},
    {"dialog_has_no_caption", "FrmVelmora", "SaveDialog1", "Caption", kBothEditions, false},
    {"spin_edit_value_is_not_language", "FrmVelmora", "SpinEditMargin", "Text", kBothEditions,
     false},
    {"geometry_of_a_control", "FrmPreview", "BtnOk", "Width", kBothEditions, true},
    {"font_is_not_reachable", "FrmVelmora", "LabelImage", "Font", kBothEditions, false},
    {"sub_property_addresses_nothing", "FrmVelmora", "LabelImage", "Font.Name", kBothEditions,
     false},
    {"unknown_component", "FrmVelmora", "BtnNothing", nullptr, kBothEditions, false},
    {"component_of_another_window", "FrmPreviewPDF", "LabelFile", nullptr, kBothEditions, false},
    {"unknown_window", "FrmAbout", "BtnOk", nullptr, kBothEditions, false},
    {"convert_menu_in_current_build", "FrmVelmora", "PM_DoM", nullptr, kCurrentEdition, true},
    {"no_convert_menu_in_earlier_build", "FrmVelmora", "PM_DoS", nullptr, kEarlierEdition, false},
    {"no_update_timer_in_earlier_build", "FrmVelmora", "TimerUpgrade", nullptr, kEarlierEdition,
     false},
    {"no_finish_dialog_in_earlier_build", "FrmEndMsg", "BtnOpen", nullptr, kEarlierEdition, false},
    {"no_folder_dialog_in_earlier_build", "FrmOutputFolder", "EditFolder", nullptr, kEarlierEdition,
     false},
    {"previews_in_earlier_build", "FrmPreview", "LabelSize1", "Caption", kEarlierEdition, true},
};

class ComponentLookup : public testing::TestWithParam<TLookupCase>
{
};

TEST_P(ComponentLookup, AnswersAsTheWindowsWillHaveIt)
{
    const TLookupCase& c = GetParam();
    if (c.property == nullptr)
    {
        // A case without a property checks only the component.
        EXPECT_EQ(settings::IsKnownComponent(c.section, c.component, c.editions), c.known);
    }
    else
    {
        EXPECT_EQ(settings::IsKnownProperty(c.section, c.component, c.property, c.editions),
                  c.known);
    }
}

INSTANTIATE_TEST_SUITE_P(TComponentNames, ComponentLookup, testing::ValuesIn(kLookupCases),
                         testsupport::TCaseName());

TEST(TComponentNames, DesignTextsFollowTheBuild)
{
    using settings::TEdition;
    // LabelPaper's text differs between the editions, the earlier one ending in a colon, and the
    // lowercase "caption" still finds it.
    EXPECT_EQ(settings::DesignText("FrmVelmora", "LabelPaper", "Caption", TEdition::Current),
              std::optional<std::string>("纸张"));
    EXPECT_EQ(settings::DesignText("FrmVelmora", "LabelPaper", "caption", TEdition::Earlier),
              std::optional<std::string>("纸张:"));
    EXPECT_EQ(settings::DesignText("FrmVelmora", "PM_DoM", "Caption", TEdition::Current),
              std::optional<std::string>("转换为多个PDF（单页）"));
    // PM_DoM exists only in the current edition, so the earlier edition has no text for it;
    // LabelVer is known but has no design text at all.
    EXPECT_EQ(settings::DesignText("FrmVelmora", "PM_DoM", "Caption", TEdition::Earlier),
              std::nullopt);
    EXPECT_EQ(settings::DesignText("FrmVelmora", "LabelVer", "Caption", TEdition::Current),
              std::nullopt);
}

TEST(TComponentNames, NamesAreUniqueWithinAWindow)
{
    for (const auto& window : settings::Windows())
    {
        std::set<std::string> seen;
        for (const auto& component : window.components)
        {
            std::string lower;
            for (char ch : component.name)
            {
                // ASCII letters are lowered by adding 32, so names that differ only in case count
                // as repeats, matching the lookups that ignore case.
                lower += static_cast<char>((ch >= 'A' && ch <= 'Z') ? ch + 32 : ch);
            }
            EXPECT_TRUE(seen.insert(lower).second) << window.section << "." << component.name;
        }
    }
}

// Every design text must be settable through the language file, or the windows could never
// show it translated.
TEST(TComponentNames, EveryDesignTextIsASettableProperty)
{
    for (const auto& window : settings::Windows())
    {
        for (const auto& component : window.components)
        {
            // A component listed for no edition could never be found by any lookup.
            EXPECT_NE(component.editions, 0U) << window.section << "." << component.name;
            for (const auto& text : component.texts)
            {
                // Each text is checked with its own editions value, so a text available in only
                // one edition must be settable in that edition.
                EXPECT_TRUE(settings::IsKnownProperty(window.section, component.name, text.property,
                                                      text.editions))
                    << window.section << "." << component.name << "." << text.property;
                EXPECT_NE(settings::PropertyKindOf(text.property),
                          settings::TPropertyKind::Unknown);
            }
        }
    }
}

} // namespace
