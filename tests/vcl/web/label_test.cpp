// An auto-sized label on the page takes the size of its text in the font it
// shows at that moment, however that font came about: its own, its
// parent's, or another parent's after a move. The page keeps the fonts it
// has worked out, so each case changes the font the way that must make it
// work one out again.
#include <emscripten/val.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "driver.h"
#include "web/web_elements.h"

namespace {

using namespace vcl;
using emscripten::val;

// The width and height of the label's text as the page lays out the font its
// element shows now, measured afresh on a canvas of the test's own.
std::pair<int, int> Measured(const TLabel& label) {
  const val element = web_testing::ElementOf(label);
  static val context = val::global("document").call<val>("createElement", std::string("canvas"))
                           .call<val>("getContext", std::string("2d"));
  context.set("font", val::global("getComputedStyle")(element)["font"]);
  const val metrics = context.call<val>("measureText", element["textContent"]);
  return {static_cast<int>(std::ceil(metrics["width"].as<double>())),
          static_cast<int>(std::ceil(metrics["fontBoundingBoxAscent"].as<double>() +
                                     metrics["fontBoundingBoxDescent"].as<double>()))};
}

struct Forms {
  std::unique_ptr<TForm> form = vcl_rules::MakeForm();
  TGroupBox* first = vcl_rules::Place<TGroupBox>(*form);
  TGroupBox* second = vcl_rules::Place<TGroupBox>(*form);
  TLabel* label = vcl_rules::Place<TLabel>(*form, first);
  TLabel* twin = vcl_rules::Place<TLabel>(*form, first);
};

struct FontCase {
  const char* name;
  std::function<void(Forms&)> change;
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class WebLabelFonts : public vcl_rules::RuleTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(WebLabelFonts, TakeTheSizeOfTheTextInTheFontShownNow) {
  Forms f;
  f.second->SetProperty("Font.Height", -24);
  f.label->SetCaption("Company Name:");
  f.twin->SetCaption("Company Name:");
  const std::pair<int, int> before{f.label->Width(), f.label->Height()};
  ASSERT_EQ(before, Measured(*f.label));

  GetParam().change(f);
  f.label->SetCaption("Company Name:");
  const std::pair<int, int> after{f.label->Width(), f.label->Height()};
  EXPECT_EQ(after, Measured(*f.label));
  EXPECT_NE(after, before) << "the change made no difference to the font";
  // A label that comes to its font the same way as before is not mistaken.
  f.twin->SetCaption("Company Name:");
  EXPECT_EQ((std::pair<int, int>{f.twin->Width(), f.twin->Height()}), Measured(*f.twin));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WebLabelFonts,
    ::testing::Values(FontCase{"OwnFont", [](Forms& f) { f.label->SetProperty("Font.Height", -20); }},
                      FontCase{"OwnStyle", [](Forms& f) { f.label->SetProperty("Font.Style", PropValue::Set({"fsBold"})); }},
                      FontCase{"OwnFamily", [](Forms& f) { f.label->SetProperty("Font.Name", "Liberation Mono"); }},
                      FontCase{"ParentsFont", [](Forms& f) { f.first->SetProperty("Font.Height", -30); }},
                      FontCase{"FormsFont", [](Forms& f) { f.form->SetProperty("Font.Height", -28); }},
                      FontCase{"MovedToAnotherParent", [](Forms& f) { f.label->SetParent(f.second); }}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

}  // namespace
