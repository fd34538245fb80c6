// The boot splash: the image the rendering server shows while the project loads, and the colours
// around it. The project's image when it names one that loads, a transparent pixel when the splash is
// hidden, the built-in picture otherwise.

#include "main/main.h"

#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "main/builtin_images.gen.h"
#include "main/main_setup.h"
#include "main/startup_values.h"
#include "servers/rendering_server.h"

void Main::setup_boot_logo() {
	const bool show_logo = _GLOBAL_DEF("application/boot_splash/show_image", true, false, false, true);
	const bool boot_logo_scale = _GLOBAL_DEF("application/boot_splash/fullsize", true, false, false, true);
	const bool boot_logo_filter = _GLOBAL_DEF("application/boot_splash/use_filter", true, false, false, true);
	String boot_logo_path = _GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/boot_splash/image", PROPERTY_HINT_FILE, "*.png"), String(), false, false, true);

	if (boot_logo_path.begins_with("uid://")) {
		const ResourceUID::ID id = ResourceUID::text_to_id(boot_logo_path);
		const ResourceUID *uids = ResourceUID::get_singleton();
		boot_logo_path = uids && uids->has_id(id) ? uids->get_id_path(id).strip_edges() : String();
	}

	Ref<Image> boot_logo;
	if (show_logo) {
		if (!boot_logo_path.is_empty()) {
			boot_logo.instantiate();
			const Error load_err = ImageLoader::load_image(boot_logo_path, boot_logo);
			if (load_err != OK) {
				ERR_PRINT("Non-existing or invalid boot splash at '" + boot_logo_path + "'. " + (boot_logo_path.ends_with(".png") ? "" : "The only supported format is PNG.") + " Loading default splash.");
				boot_logo.unref();
			}
		}
	} else {
		// A transparent pixel hides the picture and keeps the background colour.
		boot_logo.instantiate();
		boot_logo->initialize_data(1, 1, false, Image::FORMAT_RGBA8);
		boot_logo->set_pixel(0, 0, Color(0, 0, 0, 0));
	}

	const Color boot_bg_color = setup_setting("application/boot_splash/bg_color");
	RenderingServer *rs = RenderingServer::get_singleton();
	if (boot_logo.is_valid()) {
		rs->set_boot_image(boot_logo, boot_bg_color, boot_logo_scale, boot_logo_filter);
	} else {
		// The built-in picture is never scaled to the window and always filtered.
		const Ref<Image> splash = memnew(Image(boot_splash_png, (int)sizeof(boot_splash_png)));
		rs->set_default_clear_color(boot_bg_color);
		rs->set_boot_image(splash, boot_bg_color, false, true);
	}
	// After the splash the project's own clear colour holds again.
	rs->set_default_clear_color(setup_setting("rendering/environment/defaults/default_clear_color"));
}
