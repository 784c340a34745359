// The user-message sink of unattended runs.
#include <sstream>

#include <gtest/gtest.h>

#include "report/mensajes.h"

namespace tz {
namespace {

// Each error text becomes its own output line ending in "\n", with its CRLF turned into "\n", so
// these two errors produce three lines.
TEST(MensajesEnConsola, OneLinePerTextWithTheStreamsLineBreaks) {
  std::ostringstream salida;
  MensajesEnConsola mensajes(salida);
  mensajes.Error("No se encontro la plantilla\r\n/tmp/x.xml");
  mensajes.Error("otro");
  EXPECT_EQ(salida.str(), "No se encontro la plantilla\n/tmp/x.xml\notro\n");
}

// A warning gets the "tezmora: warning: " prefix, and its CRLF becomes one space, so it stays on a
// single line.
TEST(MensajesEnConsola, AWarningIsOneMarkedLineItsLineBreaksBlanks) {
  std::ostringstream salida;
  MensajesEnConsola mensajes(salida);
  mensajes.Aviso("logo \"/x/logo.png\" not found;\r\nprinted without a logo");
  EXPECT_EQ(salida.str(), "tezmora: warning: logo \"/x/logo.png\" not found; printed without a logo\n");
}

}  // namespace
}  // namespace tz
