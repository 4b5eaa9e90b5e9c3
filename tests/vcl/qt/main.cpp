// The class library's tests run inside one application object, as the
// program does: TApplication creates the QApplication and sets Application.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "vcl/Forms.h"

int main(int argc, char** argv) {
  // Also when run by hand or while CTest lists the tests: no display needed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  vcl::TApplication application(argc, argv);
  application.Initialize();
  application.SetTitle("Varnick");
  return RUN_ALL_TESTS();
}
