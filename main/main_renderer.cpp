// The choice of rendering method and rendering driver. This build has only the compatibility
// renderer; the rendering-device settings are declared all the same so that projects keep their
// values. A choice made on the command line is validated (exactly as typed); values from the project
// are taken as they are and only lower-cased.

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "main/main_setup.h"
#include "main/startup_values.h"
#include "servers/display_server.h"

#include <iterator>

namespace {

// The graphics devices on which the compatibility renderer prefers ANGLE to the native driver.
const char *const ANGLE_DEVICE_NAMES[] = {
	"Radeon 9", "Radeon X", "Radeon HD 2", "Radeon HD 3", "Radeon HD 4", "Radeon HD 5", "Radeon HD 6", "Radeon HD 7", "Radeon HD 8",
	"Radeon(TM) R2 Graphics", "Radeon(TM) R3 Graphics", "Radeon(TM) R4 Graphics", "Radeon(TM) R5 Graphics", "Radeon(TM) R6 Graphics",
	"Radeon(TM) R7 Graphics", "Radeon(TM) R7 Graphics", "Radeon(TM) R8 Graphics", "Radeon R5 Graphics", "Radeon R6 Graphics",
	"Radeon R7 Graphics", "Radeon R7 Graphics", "Radeon R8 Graphics", "Radeon R5 2", "Radeon R7 2", "Radeon R9 2", "Radeon R5 M2",
	"Radeon R7 M2", "Radeon R9 M2", "Radeon (TM) R9 Fury", "Radeon (TM) R5 3", "Radeon (TM) R5 3", "Radeon (TM) R7 3",
	"Radeon (TM) R7 3", "Radeon (TM) R9 3", "Radeon (TM) R9 3", "Radeon (TM) R5 M3", "Radeon (TM) R5 M3", "Radeon (TM) R7 M3",
	"Radeon (TM) R7 M3", "Radeon (TM) R9 M3", "Radeon (TM) R9 M3",
	"0x0042", "0x0046", "0x010A", "Intel HD Graphics 2000", "Intel(R) HD Graphics 2000", "0x0102", "0x0116", "Intel HD Graphics 3000",
	"Intel(R) HD Graphics 3000", "0x0126", "Intel HD Graphics P3000", "Intel(R) HD Graphics P3000", "0x0112", "0x0122", "0x015A",
	"Intel HD Graphics 2500", "Intel(R) HD Graphics 2500", "0x0152", "Intel HD Graphics 4000", "Intel(R) HD Graphics 4000", "0x0162",
	"0x0166", "Intel HD Graphics P4000", "Intel(R) HD Graphics P4000", "0x016A", "Intel(R) Vallyview Graphics", "0x0F30", "0x0F31",
	"Intel(R) HD Graphics 4200", "0x0A1E", "Intel(R) HD Graphics 4400", "0x0A16", "Intel(R) HD Graphics 4600", "0x0412", "0x0416",
	"0x0426", "0x0D12", "0x0D16", "Intel(R) HD Graphics P4600/P4700", "0x041A", "Intel(R) HD Graphics 5000", "0x0422", "0x042A",
	"0x0A26", "Intel(R) Iris(TM) Graphics 5100", "0x0A22", "0x0A2A", "0x0A2B", "0x0A2E", "Intel(R) Iris(TM) Pro Graphics 5200",
	"0x0D22", "0x0D26", "0x0D2A", "0x0D2B", "0x0D2E", "Intel(R) HD Graphics 400", "Intel(R) HD Graphics 405", "0x22B0", "0x22B1",
	"0x22B2", "0x22B3", "Intel(R) HD Graphics 5300", "0x161E", "Intel(R) HD Graphics 5500", "0x1616", "Intel(R) HD Graphics 5600",
	"0x1612", "Intel(R) HD Graphics 6000", "0x1626", "Intel(R) Iris(TM) Graphics 6100", "0x162B", "Intel(R) Iris(TM) Pro Graphics 6200",
	"0x1622", "Intel(R) Iris(TM) Pro Graphics P6300", "0x162A", "Intel(R) HD Graphics 500", "Intel(R) HD Graphics 505",
	"Intel(R) HD Graphics 510", "0x1902", "0x1906", "Intel(R) HD Graphics 520", "0x1916", "Intel(R) HD Graphics 530", "0x1912",
	"0x191B", "Intel(R) HD Graphics P530", "0x191D", "Intel(R) HD Graphics 515", "0x191E", "Intel(R) Iris Graphics 540", "0x1926",
	"0x1927", "Intel(R) Iris Pro Graphics 580", "0x193B", "Intel(R) Iris Pro Graphics P580", "0x193D",
};
// The Radeon rows come first; among them these (counted from 1) are AMD's rather than ATI's.
constexpr int RADEON_ROWS = 41;
constexpr int AMD_ROWS[] = { 16, 17, 21, 22, 31, 33, 35, 37, 39, 41 };

bool is_amd_row(int p_row) {
	for (int row : AMD_ROWS) {
		if (row == p_row) {
			return true;
		}
	}
	return false;
}

Array angle_device_list() {
	Array devices;
	for (int i = 0; i < int(std::size(ANGLE_DEVICE_NAMES)); i++) {
		const String name = ANGLE_DEVICE_NAMES[i];
		Dictionary device;
		if (i < RADEON_ROWS) {
			device["vendor"] = is_amd_row(i + 1) ? "AMD" : "ATI";
		} else {
			// Intel parts named by their PCI device id carry Intel's vendor id.
			device["vendor"] = name.begins_with("0x") ? "0x8086" : "Intel";
		}
		device["name"] = name;
		devices.push_back(device);
	}
	return devices;
}

void declare_restart_enum(const String &p_key, const String &p_default, const String &p_options) {
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, p_key, PROPERTY_HINT_ENUM, p_options), p_default, true);
}

void declare_backend_settings() {
	_GLOBAL_DEF("rendering/rendering_device/driver", "vulkan", true);
	declare_restart_enum("rendering/rendering_device/driver.windows", "vulkan", "vulkan,d3d12");
	declare_restart_enum("rendering/rendering_device/driver.linuxbsd", "vulkan", "vulkan");
	declare_restart_enum("rendering/rendering_device/driver.android", "vulkan", "vulkan");
	declare_restart_enum("rendering/rendering_device/driver.ios", "metal", "metal,vulkan");
	declare_restart_enum("rendering/rendering_device/driver.macos", "metal", "metal,vulkan");
	_GLOBAL_DEF("rendering/rendering_device/fallback_to_vulkan", true, true);
	_GLOBAL_DEF("rendering/rendering_device/fallback_to_d3d12", true, true);
	_GLOBAL_DEF("rendering/rendering_device/fallback_to_opengl3", true, true);

	_GLOBAL_DEF("rendering/gl_compatibility/driver", "opengl3", true);
	declare_restart_enum("rendering/gl_compatibility/driver.windows", "opengl3", "opengl3,opengl3_angle");
	declare_restart_enum("rendering/gl_compatibility/driver.linuxbsd", "opengl3", "opengl3,opengl3_es");
	declare_restart_enum("rendering/gl_compatibility/driver.web", "opengl3", "opengl3");
	declare_restart_enum("rendering/gl_compatibility/driver.android", "opengl3", "opengl3");
	declare_restart_enum("rendering/gl_compatibility/driver.ios", "opengl3", "opengl3");
	declare_restart_enum("rendering/gl_compatibility/driver.macos", "opengl3", "opengl3,opengl3_angle");
	_GLOBAL_DEF("rendering/gl_compatibility/nvidia_disable_threaded_optimization", true, true);
	_GLOBAL_DEF("rendering/gl_compatibility/fallback_to_angle", true, true);
	_GLOBAL_DEF("rendering/gl_compatibility/fallback_to_native", true, true);
	_GLOBAL_DEF("rendering/gl_compatibility/fallback_to_gles", true, true);
	const String dictionary_array_hint = vformat("%s/%s:%s", int(Variant::DICTIONARY), int(PROPERTY_HINT_NONE), "");
	_GLOBAL_DEF(PropertyInfo(Variant::ARRAY, "rendering/gl_compatibility/force_angle_on_devices", PROPERTY_HINT_ARRAY_TYPE, dictionary_array_hint), angle_device_list(), true);
}

bool is_known_rendering_method(const String &p_method) {
	return p_method == "forward_plus" || p_method == "mobile" || p_method == "gl_compatibility";
}

// Every rendering driver any display server offers, each once, in registry order.
Vector<String> offered_rendering_drivers() {
	Vector<String> drivers;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		for (const String &driver : DisplayServer::get_create_function_rendering_drivers(i)) {
			if (drivers.find(driver) == -1) {
				drivers.push_back(driver);
			}
		}
	}
	return drivers;
}

Vector<String> supported_drivers_for(const String &p_method) {
	Vector<String> drivers;
	if (p_method == "gl_compatibility") {
		drivers.push_back("opengl3");
		drivers.push_back("opengl3_angle");
		drivers.push_back("opengl3_es");
	}
	return drivers;
}

Error validate_command_line_driver() {
	OS *os = OS::get_singleton();
	const Vector<String> offered = offered_rendering_drivers();
	if (offered.find(rendering_driver) == -1) {
		os->print("Unknown rendering driver '%s', aborting.\nValid options are %s", rendering_driver.utf8().get_data(), setup_valid_options_list(offered).utf8().get_data());
		return ERR_INVALID_PARAMETER;
	}
	if (rendering_method.is_empty()) {
		const bool gl = rendering_driver == "opengl3" || rendering_driver == "opengl3_angle" || rendering_driver == "opengl3_es";
		rendering_method = gl ? "gl_compatibility" : "forward_plus";
	}
	const Vector<String> supported = supported_drivers_for(rendering_method);
	if (supported.is_empty()) {
		os->print("Unknown renderer name '%s', aborting.\n", rendering_method.utf8().get_data());
		return ERR_INVALID_PARAMETER;
	}
	if (supported.find(rendering_driver) == -1) {
		const CharString method = rendering_method.utf8();
		os->print("Invalid renderer/driver combination '%s' and '%s', aborting. %s only supports the following drivers ", method.get_data(), rendering_driver.utf8().get_data(), method.get_data());
		for (const String &driver : supported) {
			os->print("'%s', ", driver.utf8().get_data());
		}
		os->print(".\n");
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

} // namespace

Error setup_choose_renderer() {
	OS *os = OS::get_singleton();
	declare_backend_settings();

	const String available_rendering_methods = "gl_compatibility";
	const String default_rendering_method_mobile = "gl_compatibility";

	if (!rendering_method.is_empty() && !is_known_rendering_method(rendering_method)) {
		os->print("Unknown rendering method '%s', aborting.\nValid options are %s", rendering_method.utf8().get_data(), setup_valid_options_list(available_rendering_methods.split(",")).utf8().get_data());
		return ERR_INVALID_PARAMETER;
	}
	if (!rendering_driver.is_empty() && validate_command_line_driver() != OK) {
		return ERR_INVALID_PARAMETER;
	}

	const String default_rendering_method = available_rendering_methods.get_slice(",", 0);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/renderer/rendering_method", PROPERTY_HINT_ENUM, available_rendering_methods), default_rendering_method, true, false, true);
	_GLOBAL_DEF("rendering/renderer/rendering_method.mobile", default_rendering_method_mobile, true, false, true);
	_GLOBAL_DEF("rendering/renderer/rendering_method.web", "gl_compatibility", true, false, true);

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (rendering_method.is_empty()) {
		rendering_method = settings->get_setting_with_override("rendering/renderer/rendering_method");
	}
	if (rendering_driver.is_empty()) {
		const char *key = rendering_method == "gl_compatibility" ? "rendering/gl_compatibility/driver" : "rendering/rendering_device/driver";
		rendering_driver = settings->get_setting_with_override(key);
	}
	rendering_driver = rendering_driver.to_lower();

	os->set_current_rendering_driver_name(rendering_driver);
	os->set_current_rendering_method(rendering_method);
	return OK;
}
