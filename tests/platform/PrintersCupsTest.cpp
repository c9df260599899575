// The CUPS printer service against a real cupsd started for these tests, and against servers that
// are not there or do not answer.
// A real cupsd of the test's own: Linux only.
#ifdef __linux__
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "base/Error.h"
#include "collect/PrinterItems.h"
#include "platform/Printers.h"
#include "support/CupsServer.h"
#include "ui/MemoryViews.h"

namespace mrv {
namespace {

using testing::CupsServer;

// Points this process's CUPS client at a server ("/path/to/socket" or "host:port").
void useServer(const std::string& server) {
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  cupsSetServer(nullptr);  // forget the server name read before
}

class CupsPrinters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new CupsServer;
    std::string error;
    if (!server_->start(error)) {
      startError_ = error;
      return;
    }
    const int a = server_->lpadmin({"-p", "ColorJet", "-E", "-v", "file:///dev/null", "-m", "raw", "-o",
                                    "print-color-mode-default=color"});
    const int b = server_->lpadmin({"-p", "MonoLaser", "-E", "-v", "ipp://clerk:secret@127.0.0.1:9/ipp/print", "-m",
                                    "raw", "-o", "print-color-mode-default=monochrome"});
    const int c = server_->lpadmin({"-d", "MonoLaser"});
    if (a != 0 || b != 0 || c != 0) startError_ = "lpadmin failed: " + server_->log();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(startError_.empty()) << "the test's own CUPS server could not be set up: " << startError_;
    useServer(server_->socketPath());
  }

  static CupsServer* server_;
  static std::string startError_;
};

CupsServer* CupsPrinters::server_ = nullptr;
std::string CupsPrinters::startError_;

TEST_F(CupsPrinters, ListDefaultDriverPortAndColour) {
  auto printers = openNativePrinterService();
  EXPECT_EQ(printers->printerNames(), (std::vector<std::string>{"ColorJet", "MonoLaser"}));
  EXPECT_EQ(printers->defaultPrinter(), "MonoLaser");

  std::string driver, port;
  ASSERT_TRUE(printers->driverAndPort("ColorJet", driver, port));
  EXPECT_EQ(driver, "Local Raw Printer");
  EXPECT_EQ(port, "file:///dev/null");
  ASSERT_TRUE(printers->driverAndPort("MonoLaser", driver, port));
  EXPECT_EQ(port, "ipp://127.0.0.1:9/ipp/print") << "no user name or password of a device URI in the record";
  EXPECT_FALSE(printers->driverAndPort("NoSuchPrinter", driver, port));

  EXPECT_EQ(printers->colorMode("ColorJet"), kPrinterColorColor);
  EXPECT_EQ(printers->colorMode("MonoLaser"), kPrinterColorMonochrome);
  EXPECT_THROW(printers->colorMode("NoSuchPrinter"), MrvError);
}

TEST_F(CupsPrinters, TheDefaultPrinterRowsWithoutAWindowsRegistry) {
  auto printers = openNativePrinterService();
  Platform platform;
  platform.printers = printers.get();
  CollectionState state(nullptr);
  ScriptedDialogs dialogs;
  CollectionContext ctx(platform, state, dialogs);
  EXPECT_EQ(DefaultPrinterItems(ctx),
            (std::vector<std::string>{"MonoLaser", "Local Raw Printer", "ipp://127.0.0.1:9/ipp/print", "1:Black"}));
  EXPECT_EQ(PrinterList(platform), (std::vector<std::string>{"ColorJet", "MonoLaser"}));

  ASSERT_EQ(server_->lpadmin({"-d", "ColorJet"}), 0);
  EXPECT_EQ(DefaultPrinterItems(ctx),
            (std::vector<std::string>{"ColorJet", "Local Raw Printer", "file:///dev/null", "2:Color"}));
  ASSERT_EQ(server_->lpadmin({"-d", "MonoLaser"}), 0);
}

TEST_F(CupsPrinters, TheServerIsReachedOverItsPortToo) {
  useServer("127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_EQ(openNativePrinterService()->defaultPrinter(), "MonoLaser");
}

// Every call on a service without an answering server: nothing, and no hang.
void expectNothing(PrinterService& printers) {
  EXPECT_TRUE(printers.printerNames().empty());
  EXPECT_EQ(printers.defaultPrinter(), "");
  std::string driver, port;
  EXPECT_FALSE(printers.driverAndPort("ColorJet", driver, port));
  EXPECT_THROW(printers.colorMode("ColorJet"), MrvError);
}

TEST(CupsPrintersWithoutServer, NoServerRunningGivesEmptyRows) {
  testing::TempDir dir;
  useServer(dir.file("no-cups.sock"));
  auto printers = openNativePrinterService();
  expectNothing(*printers);

  Platform platform;
  platform.printers = printers.get();
  CollectionState state(nullptr);
  ScriptedDialogs dialogs;
  CollectionContext ctx(platform, state, dialogs);
  EXPECT_EQ(DefaultPrinterItems(ctx), std::vector<std::string>(4));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(CupsPrintersWithoutServer, AServerThatNeverAnswersTimesOut) {
  // accepts connections (the kernel does, from its backlog) but never reads or answers
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(s, 16), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
  useServer("127.0.0.1:" + std::to_string(ntohs(a.sin_port)));

  const auto start = std::chrono::steady_clock::now();
  expectNothing(*openNativePrinterService());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // four questions, each bounded by the answer timeout; a hang would never get here
  EXPECT_LT(seconds, 30.0);
  ::close(s);
}

}  // namespace
}  // namespace mrv

#endif  // __linux__
