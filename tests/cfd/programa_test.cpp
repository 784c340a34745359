// The program's present command line: it detects, loads and tells what it found.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

struct Salida {
  int code;
  std::string out;
};

// Runs the built binary through the shell with stderr merged into stdout and returns its exit
// status. The result is -1 when popen fails or the process does not exit normally. Only the
// executable path is quoted, so the shell splits args.
Salida tezmora(const std::string& args) {
  const std::string exe = TEZMORA_BIN_DIR "/tezmora";
  Salida r{-1, {}};
  FILE* p = ::popen(("'" + exe + "' " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The key is written "XML=" here and "xml=" below, so keys must match in any case. Exit code 3
// comes with a loaded document whose printing is not built, and 1 with a file that is not found.
TEST(Programa, TellsWhatItLoadedAndThatPrintingIsNotBuilt) {
  if (!std::filesystem::exists(TEZMORA_BIN_DIR "/tezmora")) GTEST_SKIP() << "program not built";
  const Salida ok = tezmora("XML=" TEZMORA_SOURCE_DIR "/examples/factura40.xml");  // keys in any case
  EXPECT_EQ(ok.code, 3) << ok.out;
  for (const char* line : {"Generation: CFDI 4.0", "Serie: A", "Folio: 10482", "Emisor Rfc: CTL120315QX7",
                           "Receptor Rfc: DMN091125JR4", "Total: 48033.42", "not built yet"})
    EXPECT_NE(ok.out.find(line), std::string::npos) << line << "\n" << ok.out;

  const Salida missing = tezmora("xml=/nonexistent/f.xml");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "tezmora: /nonexistent/f.xml: file not found\n");

  const Salida cfd32 = tezmora("xml=" TEZMORA_TEST_DATA "/cfd/cfdv32.xml");
  EXPECT_EQ(cfd32.code, 3) << cfd32.out;
  EXPECT_NE(cfd32.out.find("Generation: CFDI 3.2"), std::string::npos) << cfd32.out;
}

}  // namespace
