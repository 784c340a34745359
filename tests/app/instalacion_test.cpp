// The program installed: `cmake --install` into a temporary prefix, and the Debian package
// CPack builds, unpacked into a temporary folder (nothing of the machine is touched).  From
// either place the program converts a document with the templates installed beside it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/shell.h"

namespace fs = std::filesystem;

namespace {

using tz::testing::RunCommand;
using tz::testing::ShellQuote;

// Reads the whole file as raw bytes. A file that cannot be opened reads as an empty string, so the
// checks built on it fail instead of throwing.
std::string Lee(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Asks the shell's `command -v` whether the program can be found, with all of its output thrown
// away. It gives true only for exit status 0, and the optional checks below are skipped when it is
// false.
bool Hay(const std::string& programa) {
  return std::system(("command -v " + programa + " >/dev/null 2>&1").c_str()) == 0;
}

// Exit status of a shell command, its output in `salida`.
int Corre(const std::string& cmd, std::string& salida, const fs::path& log) {
  // Standard output and standard error both go into `log`, which is then read back into `salida`.
  // Only the log path is quoted here, so callers quote their own arguments inside `cmd`.
  const int estado = std::system((cmd + " >" + ShellQuote(log.string()) + " 2>&1").c_str());
  salida = Lee(log);
  // A shell that did not exit normally, for example one killed by a signal, gives -1, which never
  // equals the 0 the tests expect.
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// Each test works in a folder of its own under the system's temporary directory, made in SetUp and
// removed in TearDown.
class Instalacion : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep two test processes, or two tests of one process,
    // from sharing a folder.
    dir = fs::temp_directory_path() / ("tz_instalacion_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier run with the same pid and test name are removed before the folder
    // is made again.
    fs::remove_all(dir);
    fs::create_directories(dir / "trabajo");
    // The folder is made before the skip, so TearDown still has a real folder to remove.
    if (!fs::exists(TEZMORA_BIN_DIR "/tezmora")) GTEST_SKIP() << "program not built";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Converts the stamped example invoice with the program at `programa`, from a folder of its own,
  // and checks the PDF; the installed CondicionesDeVenta.txt shows it used its own files.
  void ConvierteCon(const fs::path& programa, const fs::path& datos) {
    // This text exists only in the copy beside the program under test. Finding it in the PDF shows
    // that the program read its own data folder.
    std::ofstream(datos / "CondicionesDeVenta.txt") << "Pago de contado, instalado\n";
    const fs::path pdf = dir / "trabajo" / "a.pdf";
    std::string salida;
    // The program runs from `trabajo`, so the relative pdf=a.pdf lands at dir/trabajo/a.pdf, the
    // path compared below. TEZMORA_NO_PREVIEW=1 is set in the environment for this run only.
    const int codigo = Corre("cd " + ShellQuote((dir / "trabajo").string()) + " && TEZMORA_NO_PREVIEW=1 " +
                                 ShellQuote(programa.string()) + " xml=" +
                                 ShellQuote(TEZMORA_SOURCE_DIR "/examples/factura40.xml") + " destino=file pdf=a.pdf",
                             salida, dir / "corrida.log");
    EXPECT_EQ(codigo, 0) << salida;
    // The whole output, standard error included, must be exactly this one line with the absolute
    // path of the PDF.
    EXPECT_EQ(salida, "tezmora: wrote " + pdf.string() + "\n");
    EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");
    // The text check runs only where pdftotext is available.
    if (Hay("pdftotext")) {
      EXPECT_NE(RunCommand("pdftotext " + ShellQuote(pdf.string()) + " -").find("Pago de contado, instalado"),
                std::string::npos);
    }
  }

  fs::path dir;
};

TEST_F(Instalacion, CmakeInstallPutsEverythingInItsPlace) {
  const fs::path prefijo = dir / "prefijo";
  std::string salida;
  // With --prefix the files go under the temporary `prefijo`, not into the system.
  ASSERT_EQ(Corre(std::string(TEZMORA_CMAKE) + " --install " + ShellQuote(TEZMORA_BUILD_DIR) + " --prefix " +
                      ShellQuote(prefijo.string()),
                  salida, dir / "install.log"),
            0)
      << salida;
  for (const char* archivo : {"bin/tezmora", "share/tezmora/factura.xml", "share/tezmora/nomina.xml",
                              "share/tezmora/pagos.xml", "share/tezmora/Catalogo.ini",
                              "share/applications/tezmora.desktop", "share/man/man1/tezmora.1"})
    EXPECT_TRUE(fs::is_regular_file(prefijo / archivo)) << archivo;
  const std::string escritorio = Lee(prefijo / "share/applications/tezmora.desktop");
  // The newlines on both sides require the Exec line to be exactly `tezmora`, with nothing else on
  // it.
  EXPECT_NE(escritorio.find("\nExec=tezmora\n"), std::string::npos) << escritorio;
  if (Hay("desktop-file-validate")) {
    EXPECT_EQ(Corre("desktop-file-validate " + ShellQuote((prefijo / "share/applications/tezmora.desktop").string()),
                    salida, dir / "desktop.log"),
              0)
        << salida;
  }
  if (Hay("man")) {
    // The page is rendered 80 columns wide. grep -q succeeds only when --check-template appears,
    // and `--` keeps grep from reading that pattern as one of its own options.
    EXPECT_EQ(Corre("MANWIDTH=80 man -l " + ShellQuote((prefijo / "share/man/man1/tezmora.1").string()) +
                        " | grep -q -- '--check-template'",
                    salida, dir / "man.log"),
              0)
        << salida;
  }
  ConvierteCon(prefijo / "bin/tezmora", prefijo / "share/tezmora");
}

TEST_F(Instalacion, TheDebianPackageDeclaresItsDependenciesAndRunsUnpacked) {
  // Both tools must be present: the first unpacks the package, and CPack needs the second to fill
  // in the dependencies.
  if (!Hay("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed: this machine cannot unpack a Debian package";
  if (!Hay("dpkg-shlibdeps"))
    GTEST_SKIP() << "dpkg-shlibdeps (package dpkg-dev) is not installed: CPack cannot work out the package's "
                    "library dependencies on this machine";
  std::string salida;
  const fs::path paquetes = dir / "paquetes";
  // CPack runs from the build folder, and -B writes the packages into the test's own `paquetes`
  // folder.
  ASSERT_EQ(Corre("cd " + ShellQuote(TEZMORA_BUILD_DIR) + " && " + TEZMORA_CPACK + " -G DEB -B " +
                      ShellQuote(paquetes.string()),
                  salida, dir / "cpack.log"),
            0)
      << salida;
  fs::path deb;
  // When several .deb files are present, the last one the iterator yields is the one kept.
  for (const auto& e : fs::directory_iterator(paquetes))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << salida;
  // rfind with position 0 returning 0 is a prefix test on the file name.
  EXPECT_EQ(deb.filename().string().rfind("tezmora_2.0.231210_", 0), 0u) << deb;

  // What it needs from Debian: the libraries it links and what it opens at run time.
  const std::string info = RunCommand("dpkg-deb -I " + ShellQuote(deb.string()));
  // The leading space matches how `dpkg-deb -I` indents the control fields. Without it, a word
  // like Pre-Depends could match.
  const auto depends = info.find(" Depends: ");
  ASSERT_NE(depends, std::string::npos) << info;
  // Only the Depends line is kept, from the match to the next newline, so a package named only in
  // another field does not count.
  const std::string lista = info.substr(depends, info.find('\n', depends) - depends);
  for (const char* paquete : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6", "libpugixml1v5",
                              "libharfbuzz-subset0", "qt6-qpa-plugins", "fonts-liberation2", "fonts-dejavu-core"})
    EXPECT_NE(lista.find(paquete), std::string::npos) << paquete << " missing from" << lista;

  // `dpkg-deb -c` lists the archive's paths with a leading "./", which is why the names below
  // start that way.
  const std::string contenido = RunCommand("dpkg-deb -c " + ShellQuote(deb.string()));
  for (const char* archivo : {"./usr/bin/tezmora", "./usr/share/tezmora/factura.xml", "./usr/share/tezmora/Catalogo.ini",
                              "./usr/share/applications/tezmora.desktop", "./usr/share/man/man1/tezmora.1"})
    EXPECT_NE(contenido.find(archivo), std::string::npos) << archivo << "\n" << contenido;

  const fs::path raiz = dir / "raiz";
  // `-x` only unpacks the files into `raiz`; nothing is installed on the machine.
  ASSERT_EQ(Corre("dpkg-deb -x " + ShellQuote(deb.string()) + " " + ShellQuote(raiz.string()), salida,
                  dir / "x.log"),
            0)
      << salida;
  ConvierteCon(raiz / "usr/bin/tezmora", raiz / "usr/share/tezmora");
}

}  // namespace
