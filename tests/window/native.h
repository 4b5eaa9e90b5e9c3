// What a person does to the window's native controls, and what only the
// native controls can tell, for the widget set the window tests are linked
// with (native.cpp over the rule tests' driver, and qt_native.cpp or
// win32_native.cpp). Everything else the tests read and do through the
// components themselves.
#pragma once

#include <optional>
#include <string>

#include "vcl/vcl.h"

namespace window_testing::native {

// The window on the screen and active, so that keys reach it.
void ShowActive(vcl::TForm& form);

enum class Key { Left, Right, PageUp, PageDown };

// A key pressed and let go while `control` has the focus. Gives how many
// changes the slider reported for it: one on Qt; on Windows the step and
// the end of tracking are two notifications, each an OnChange.
int PressKey(vcl::TWinControl& control, Key key);

// Alt+letter in the window.
void PressAccessKey(vcl::TForm& form, char letter);

// The left button pressed on the slider's channel after the thumb.
void ClickBesideThumb(vcl::TTrackBar& bar);

// A mouse click on a button.
void ClickButton(vcl::TButton& button);

// Typed at the end of the text; pasted at the end of the text.
void Type(vcl::TEdit& edit, const std::string& utf8);
void Paste(vcl::TEdit& edit, const std::string& utf8);

// The name that screen readers read for the control, and why it cannot be
// read on this platform (nullopt where it can).
std::string AccessibleName(const vcl::TControl& control);
std::optional<std::string> WhyAccessibleNamesCannotBeRead();

// The text as the native edit box shows it (UTF-8).
std::string ShownText(const vcl::TEdit& edit);

// The caption as the native control shows it.
std::string ShownCaption(const vcl::TControl& control);

// Where the native control sits in its parent, at 96 DPI.
vcl::peers::Rect ShownBounds(const vcl::TControl& control);

// Whether the native control can take the keyboard focus.
bool TakesFocus(const vcl::TControl& control);

// Whether the user cannot resize or maximise the window.
bool HasFixedSize(vcl::TForm& form);

}  // namespace window_testing::native
