// The application object: title, forms, the loop, the icon and Halt.
#include "vcl/qt/QtControl.h"
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include <gmock/gmock.h>

#include "vcl_test_support.h"

namespace {

using namespace vcl;

class ApplicationTest : public vcl_rules::RuleTest {};

TEST_F(ApplicationTest, TitleNamesTheProgramButLeavesWindowTitlesAlone) {
  ASSERT_EQ(Application->Title(), "Varnick");
  EXPECT_EQ(QCoreApplication::applicationName(), "Varnick");
  auto form = vcl_rules::MakeForm();
  form->SetCaption("Varnick V1.3");
  EXPECT_EQ(qt_driver::WidgetOf(*form)->windowTitle(), "Varnick V1.3");

  // Qt reads the display name from the application name only while no
  // display name of its own was set: it follows a new application name.
  Application->SetTitle("Varnick");
  QCoreApplication::setApplicationName("Other");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Other");
  QCoreApplication::setApplicationName("Varnick");
}

TEST_F(ApplicationTest, RunShowsTheMainFormCentredAndEndsWhenItCloses) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetProperty("Position", PropValue::Ident("poScreenCenter"));
  form->SetProperty("BorderStyle", PropValue::Ident("bsSingle"));
  form->SetClientWidth(523);
  form->SetClientHeight(200);
  bool shown = false;
  QRect frame, screen;
  // A zero timer fires once the loop runs; closing the window is what a
  // click on its close button does.
  QTimer::singleShot(0, [&] {
    shown = qt_driver::WidgetOf(*form)->isVisible();
    frame = qt_driver::WidgetOf(*form)->frameGeometry();
    screen = qt_driver::WidgetOf(*form)->screen()->geometry();
    form->Close();
  });
  Application->Run();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(qt_driver::WidgetOf(*form)->isVisible());
  EXPECT_EQ(frame.left(), screen.left() + std::max(0, (screen.width() - frame.width()) / 2));
  EXPECT_EQ(frame.top(), screen.top() + std::max(0, (screen.height() - frame.height()) / 2));
  delete form;
}

TEST_F(ApplicationTest, ClosingAnotherWindowDoesNotEndTheLoop) {
  TForm* main = nullptr;
  TForm* other = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(other);
  other->Show();
  bool stillRunning = false;
  QTimer::singleShot(0, [&] {
    other->Close();
    QTimer::singleShot(0, [&] {
      stillRunning = true;
      main->Close();
    });
  });
  Application->Run();
  EXPECT_TRUE(stillRunning);
  delete other;
  delete main;
}

// The program's icon comes in the icon's bitmap file form; the window shows
// its pixels in its colour table.
TEST_F(ApplicationTest, BitmapFileBecomesTheWindowIcon) {
  QApplication::setWindowIcon(QIcon());
  vcl::TBitmap bitmap;
  constexpr int kIndex = 9;
  bitmap.ScanLine(5)[5] = kIndex;
  const auto file = bitmap.FileBytes();
  EXPECT_TRUE(Application->SetIcon(file));
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage shown = icon.pixmap(32, 32).toImage();
  EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, bitmap.PaletteColor(kIndex));
  EXPECT_EQ(shown.pixel(6, 5) & 0xFFFFFF, bitmap.PaletteColor(0));
  auto form = vcl_rules::MakeForm();
  EXPECT_FALSE(qt_driver::WidgetOf(*form)->windowIcon().isNull());
}

TEST_F(ApplicationTest, BytesThatAreNoImageAreRefused) {
  const std::uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(Application->SetIcon(junk));
  // A picture file of another form is not the icon's bitmap file either.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  EXPECT_FALSE(Application->SetIcon(
      std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size()))));
}

class HaltDeathTest : public ApplicationTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    // The child runs this test alone in a new process, as Qt runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_P(HaltDeathTest, EndsTheProcessAtOnceWithTheStatus) {
  const int status = GetParam();
  EXPECT_EXIT(
      {
        TForm* form = nullptr;
        Application->CreateForm(form);
        auto* button = new TButton(form);
        button->SetParent(form);
        button->OnClick = [status](TObject*) {
          Halt(status);
        };
        form->Show();
        button->Click();
        std::fprintf(stderr, "still running\n");
      },
      ::testing::ExitedWithCode(status), ::testing::Not(::testing::HasSubstr("still running")));
}

INSTANTIATE_TEST_SUITE_P(Statuses, HaltDeathTest, ::testing::Values(0, 3));

}  // namespace
