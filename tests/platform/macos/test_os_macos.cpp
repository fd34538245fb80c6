#include "platform/macos/os_macos.h"

#include "core/crypto/crypto_core.h"
#include "platform/macos/macos_terminal_logger.h"
#include "servers/display_server.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace test_os_macos {

std::string utf8(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

// The environment variables a test changes, put back afterwards.
class ScopedEnv {
	std::string name;
	std::string saved;
	bool had = false;

public:
	ScopedEnv(const char *p_name, const char *p_value) :
			name(p_name) {
		const char *old = getenv(p_name);
		had = old != nullptr;
		saved = old ? old : "";
		if (p_value) {
			setenv(p_name, p_value, 1);
		} else {
			unsetenv(p_name);
		}
	}
	~ScopedEnv() {
		if (had) {
			setenv(name.c_str(), saved.c_str(), 1);
		} else {
			unsetenv(name.c_str());
		}
	}
};

// The executable can be placed inside an application bundle for the lookups beside it.
class TestMacOS : public OS_MacOS {
public:
	String exe;
	String get_executable_path() const override { return exe.is_empty() ? OS_MacOS::get_executable_path() : exe; }
};

class OSMacOSTest : public testing::Test {
protected:
	TestMacOS os;
	std::string scratch;

	void SetUp() override {
		os.initialize();
		char templ[] = "/tmp/orvid_os_macos_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
	}
	void TearDown() override {
		os.finalize();
		os.finalize_core();
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}
	String native(const std::string &p_name) const { return String::utf8((scratch + "/" + p_name).c_str()); }
};

TEST(OSMacOSStatic, ArgumentsAfterTheDocumentRevisionsOption) {
	struct Case {
		std::vector<const char *> argv;
		int first;
	};
	const Case cases[] = {
		{ { "orvid", "--verbose" }, 1 },
		{ { "orvid", "-NSDocumentRevisionsDebugMode", "YES", "--verbose" }, 3 },
		// As the last argument it leaves nothing, not a negative count.
		{ { "orvid", "--verbose", "-NSDocumentRevisionsDebugMode" }, 3 },
		{ { "orvid", "-NSDocumentRevisionsDebugMode", "YES", "-NSDocumentRevisionsDebugMode", "NO", "x" }, 5 },
		{ { "orvid" }, 1 },
	};
	for (const Case &c : cases) {
		std::vector<char *> argv;
		for (const char *a : c.argv) {
			argv.push_back(const_cast<char *>(a));
		}
		const int first = OS_MacOS::first_setup_argument((int)argv.size(), argv.data());
		EXPECT_EQ(first, c.first) << c.argv.size();
		EXPECT_GE((int)argv.size() - first, 0);
	}
}

TEST(OSMacOSStatic, VersionsAndReleaseNames) {
	struct Case {
		const char *release;
		const char *alias;
	};
	const Case cases[] = {
		{ "15.1.0", "Sequoia (15.1.0)" },
		{ "11.0.1", "Big Sur (11.0.1)" },
		{ "10.16", "Big Sur (10.16.0)" },
		{ "10.15.7", "Catalina (10.15.7)" },
		{ "10.12.6", "Unknown (10.12.6)" },
		{ "16.0.0", "Unknown (16.0.0)" },
		{ "6.1.0-18-amd64", "Unknown (6.1.0)" },
		{ "", "Unknown (0.0.0)" },
	};
	for (const Case &c : cases) {
		int major, minor, patch;
		OS_MacOS::parse_version(c.release, major, minor, patch);
		const String version = vformat("%d.%d.%d", major, minor, patch);
		EXPECT_EQ(utf8(vformat("%s (%s)", OS_MacOS::get_release_name(major, minor), version)), c.alias) << c.release;
	}
}

TEST(OSMacOSStatic, PemBundleCertificatesAreReencodedOneBlockEach) {
	const std::string bundle =
			"# A comment line\n"
			"-----BEGIN CERTIFICATE-----\nAAEC\nAwQF\n-----END CERTIFICATE-----\n"
			"junk between\n"
			"-----BEGIN CERTIFICATE-----\n!!!not base64!!!\n-----END CERTIFICATE-----\n"
			"-----BEGIN CERTIFICATE-----\r\nBgcI\r\n-----END CERTIFICATE-----\r\n"
			"-----BEGIN CERTIFICATE-----\nCQoL\n"; // Cut short: no end line.
	ReportCapture reports;
	const String text = OS_MacOS::pem_certificates_from_bundle((const uint8_t *)bundle.data(), (int64_t)bundle.size());
	EXPECT_EQ(utf8(text), "-----BEGIN CERTIFICATE-----\nAAECAwQF\n-----END CERTIFICATE-----\n"
						  "-----BEGIN CERTIFICATE-----\nBgcI\n-----END CERTIFICATE-----\n");
	EXPECT_EQ(OS_MacOS::pem_certificates_from_bundle(nullptr, 0), String());
}

TEST(MacOSTerminalLogger, ColoursEveryReport) {
	MacOSTerminalLogger logger;
	fflush(stderr);
	FILE *err = tmpfile();
	const int saved = dup(STDERR_FILENO);
	dup2(fileno(err), STDERR_FILENO);
	logger.log_error("f", "a.cpp", 3, "code", "", false, Logger::ERR_WARNING);
	logger.log_error("f", "a.cpp", 4, "code", "bad", false, (Logger::ErrorType)7);
	fflush(stderr);
	dup2(saved, STDERR_FILENO);
	close(saved);
	rewind(err);
	std::string text;
	char buf[256];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), err)) > 0) {
		text.append(buf, n);
	}
	fclose(err);
	EXPECT_EQ(text, "\x1b[1;33mWARNING:\x1b[0;93m code\n\x1b[0;90m     at: f (a.cpp:3)\x1b[0m\n"
					"\x1b[1;31mERROR:\x1b[0;91m bad\n\x1b[0;90m   at: f (a.cpp:4)\x1b[0m\n");
}

TEST_F(OSMacOSTest, IdentityFoldersAndLocale) {
	EXPECT_EQ(os.get_name(), "macOS");
	EXPECT_EQ(os.get_identifier(), "macos");
	EXPECT_TRUE(os.has_feature("macos"));
	EXPECT_TRUE(os.has_feature("pc"));
	EXPECT_FALSE(os.has_feature("system_fonts"));
	EXPECT_EQ(os.get_orvid_dir_name(), "Orvid");
	EXPECT_TRUE(utf8(os.get_version_alias()).find(" (") != std::string::npos);
	EXPECT_FALSE(os.get_model_name().is_empty());

	{
		ScopedEnv home("HOME", "/home/someone");
		ScopedEnv xdg("XDG_CONFIG_HOME", scratch.c_str());
		std::ofstream(scratch + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
		EXPECT_EQ(os.get_config_path(), "/home/someone/Library/Application Support");
		EXPECT_EQ(os.get_data_path(), os.get_config_path());
		EXPECT_EQ(os.get_cache_path(), "/home/someone/Library/Caches");
		EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_DESKTOP), "/home/someone/Schreibtisch");
		EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_MOVIES), "/home/someone/Movies");
		EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_DCIM), "");
		EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_RINGTONES), "");
		EXPECT_EQ(os.get_user_data_dir("x"), "/home/someone/Library/Application Support/x");
	}
	{
		ScopedEnv home("HOME", nullptr);
		EXPECT_EQ(os.get_config_path(), ".");
		EXPECT_EQ(os.get_cache_path(), ".");
	}
	{
		ScopedEnv language("LANGUAGE", "pt-BR:en");
		EXPECT_EQ(os.get_locale(), "pt_BR");
	}
}

TEST_F(OSMacOSTest, FrameworksAndBundlesResolveToTheirExecutables) {
	void *probe = dlopen("libz.so.1", RTLD_NOW);
	ASSERT_NE(probe, nullptr);
	Dl_info info;
	ASSERT_NE(dladdr(dlsym(probe, "zlibVersion"), &info), 0);
	const std::string system_copy = info.dli_fname;
	dlclose(probe);

	// A framework without a description: the file named after the folder.
	std::filesystem::create_directories(scratch + "/Plain.framework");
	std::filesystem::copy_file(system_copy, scratch + "/Plain.framework/Plain");
	// A framework whose description names its executable.
	std::filesystem::create_directories(scratch + "/Named.framework/Resources");
	std::ofstream(scratch + "/Named.framework/Resources/Info.plist") << "<plist><dict><key>CFBundleExecutable</key><string>libnamed</string></dict></plist>";
	std::filesystem::copy_file(system_copy, scratch + "/Named.framework/libnamed");
	// A library only in the bundle's frameworks folder, found by its bare name.
	std::filesystem::create_directories(scratch + "/Game.app/Contents/MacOS");
	std::filesystem::create_directories(scratch + "/Game.app/Contents/Frameworks");
	std::filesystem::copy_file(system_copy, scratch + "/Game.app/Contents/Frameworks/libbundled.so");

	struct Case {
		String asked;
		String resolved;
	};
	const Case cases[] = {
		{ native("Plain.framework"), native("Plain.framework/Plain") },
		{ native("Named.framework"), native("Named.framework/libnamed") },
		{ "libbundled.so", native("Game.app/Contents/MacOS/../Frameworks/libbundled.so") },
		// A library the loader finds by itself goes to it unchanged.
		{ "libz.so.1", "libz.so.1" },
	};
	os.exe = native("Game.app/Contents/MacOS/Game");
	for (const Case &c : cases) {
		void *handle = nullptr;
		String resolved;
		OS::OVExtensionData data;
		data.resolved_path = &resolved;
		ASSERT_EQ(os.open_dynamic_library(c.asked, handle, &data), OK) << utf8(c.asked);
		EXPECT_EQ(resolved, c.resolved) << utf8(c.asked);
		os.close_dynamic_library(handle);
	}

	ReportCapture reports;
	void *handle = nullptr;
	EXPECT_EQ(os.open_dynamic_library(native("missing.dylib"), handle), ERR_CANT_OPEN);
	EXPECT_EQ(handle, nullptr);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "Parameter \"p_library_handle\" is null.");
}

TEST_F(OSMacOSTest, TheMacOSDriverIsListedAndCannotCreateYet) {
	bool found = false;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (String(DisplayServer::get_create_function_name(i)) == "macos") {
			found = true;
			Error err = OK;
			EXPECT_EQ(DisplayServer::create(i, "opengl3", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(1152, 648), 0, DisplayServer::CONTEXT_ENGINE, 0, err), nullptr);
			EXPECT_EQ(err, ERR_UNAVAILABLE);
		}
	}
	EXPECT_TRUE(found);
	EXPECT_EQ(String(DisplayServer::get_create_function_name(DisplayServer::get_create_function_count() - 1)), "headless");
}

} // namespace test_os_macos
