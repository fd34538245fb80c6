#include "scene/theme/theme_db.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"

// Loads the resource a theme setting names; empty when the path is empty or the result is not of
// p_class, which is reported with p_failure followed by the path.
static Ref<Resource> _load_theme_resource(const String &p_path, const char *p_class, const String &p_failure) {
	if (p_path.is_empty()) {
		return Ref<Resource>();
	}
	Ref<Resource> resource = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (resource.is_null() || !resource->is_class(p_class)) {
		ERR_PRINT(p_failure + p_path + "'");
		return Ref<Resource>();
	}
	return resource;
}

void ThemeDB::initialize_theme() {
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "gui/theme/default_theme_scale", PROPERTY_HINT_RANGE, "0.5,8,0.01", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1.0);
	const String theme_path = _GLOBAL_DEF(PropertyInfo(Variant::STRING, "gui/theme/custom", PROPERTY_HINT_FILE, "*.ores,*.res,*.theme", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), "", true, false, true);
	const String font_path = _GLOBAL_DEF(PropertyInfo(Variant::STRING, "gui/theme/custom_font", PROPERTY_HINT_FILE, "*.ores,*.res,*.otf,*.ttf,*.woff,*.woff2,*.fnt,*.font,*.pfb,*.pfm", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), "", true, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_antialiasing", PROPERTY_HINT_ENUM, "None,Grayscale,LCD Subpixel", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_hinting", PROPERTY_HINT_ENUM, "None,Light,Normal", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_subpixel_positioning", PROPERTY_HINT_ENUM, "Disabled,Auto,One Half of a Pixel,One Quarter of a Pixel", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
	_GLOBAL_DEF("gui/theme/default_font_multichannel_signed_distance_field", false, true);
	_GLOBAL_DEF("gui/theme/default_font_generate_mipmaps", false, true);
	// The text server reads the layout itself, so changing it needs no restart.
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/lcd_subpixel_layout", PROPERTY_HINT_ENUM, "Disabled,Horizontal RGB,Horizontal BGR,Vertical RGB,Vertical BGR"), 1, true);
	ProjectSettings::get_singleton()->set_restart_if_changed("gui/theme/lcd_subpixel_layout", false);

	project_theme = _load_theme_resource(theme_path, "Theme", "Error loading custom project theme '");
	fallback_font = _load_theme_resource(font_path, "Font", "Error loading custom project font '");
}

ThemeDB::ThemeDB() {
	singleton = this;
}

ThemeDB::~ThemeDB() {
	project_theme.unref();
	fallback_font.unref();
	singleton = nullptr;
}
