#include "core/config/engine.h"

#include "core/config/engine_credits.h"
#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/version.h"

Engine::Singleton::Singleton(const StringName &p_name, Object *p_object, const StringName &p_class_name) :
        name(p_name),
        object(p_object),
        class_name(p_class_name) {
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second = p_ips;
}

int Engine::get_physics_ticks_per_second() const {
	return physics_ticks_per_second;
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
}

int Engine::get_max_physics_steps_per_frame() const {
	return max_physics_steps_per_frame;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	physics_jitter_fix = p_threshold < 0 ? 0 : p_threshold;
}

double Engine::get_physics_jitter_fix() const {
	return physics_jitter_fix;
}

void Engine::set_max_fps(int p_fps) {
	max_fps = p_fps > 0 ? p_fps : 0;
}

int Engine::get_max_fps() const {
	return max_fps;
}

void Engine::set_audio_output_latency(int p_msec) {
	audio_output_latency = p_msec < 2 ? 1 : p_msec;
}

int Engine::get_audio_output_latency() const {
	return audio_output_latency;
}

void Engine::set_time_scale(double p_scale) {
	time_scale = p_scale;
}

double Engine::get_time_scale() const {
	return time_scale;
}

void Engine::set_frame_delay(uint32_t p_msec) {
	frame_delay = p_msec;
}

uint32_t Engine::get_frame_delay() const {
	return frame_delay;
}

String Engine::get_architecture_name() const {
	return "x86_64";
}

void Engine::set_print_to_stdout(bool p_enabled) {
	CoreGlobals::print_line_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return CoreGlobals::print_line_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
	CoreGlobals::print_error_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return CoreGlobals::print_error_enabled;
}

void Engine::print_header(const String &p_string) const {
	if (print_header_enabled) {
		__print_line(stringify_variants(p_string));
	}
}

void Engine::print_header_rich(const String &p_string) const {
	if (print_header_enabled) {
		__print_line_rich(stringify_variants(p_string));
	}
}

void Engine::set_write_movie_path(const String &p_path) {
	write_movie_path = p_path;
}

String Engine::get_write_movie_path() const {
	return write_movie_path;
}

String Engine::get_shader_cache_path() const {
	return shader_cache_path;
}

void Engine::set_embedded_in_editor(bool p_enabled) {
	embedded_in_editor = p_enabled;
}

bool Engine::is_embedded_in_editor() const {
	return embedded_in_editor;
}

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), "Can't register singleton '" + String(p_singleton.name) + "' because it already exists.");
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.object;
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	const HashMap<StringName, Object *>::ConstIterator E = singleton_ptrs.find(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, "Failed to retrieve non-existent singleton '" + String(p_name) + "'.");
	return E->value;
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.user_created) {
			return true;
		}
	}
	return false;
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			singleton_ptrs.erase(p_name);
			return;
		}
	}
}

void Engine::get_singletons(List<Singleton> *p_singletons) {
	for (const Singleton &E : singletons) {
		p_singletons->push_back(E);
	}
}

Dictionary Engine::get_version_info() const {
	Dictionary dict;
	dict["major"] = EngineVersion::MAJOR;
	dict["minor"] = EngineVersion::MINOR;
	dict["patch"] = EngineVersion::PATCH;
	dict["hex"] = EngineVersion::HEX;
	dict["status"] = EngineVersion::STATUS;
	dict["build"] = EngineVersion::BUILD;

	const String hash = EngineVersion::HASH;
	dict["hash"] = hash.is_empty() ? String("unknown") : hash;
	dict["timestamp"] = EngineVersion::TIMESTAMP;

	String text = itos(EngineVersion::MAJOR) + "." + itos(EngineVersion::MINOR);
	if (EngineVersion::PATCH != 0) {
		text += "." + itos(EngineVersion::PATCH);
	}
	text += "-" + String(EngineVersion::STATUS) + " (" + String(EngineVersion::BUILD) + ")";
	dict["string"] = text;
	return dict;
}

Dictionary Engine::get_author_info() const {
	Dictionary dict;
	dict["lead_developers"] = engine_credits_names(AUTHORS_LEAD_DEVELOPERS);
	dict["project_managers"] = engine_credits_names(AUTHORS_PROJECT_MANAGERS);
	dict["founders"] = engine_credits_names(AUTHORS_FOUNDERS);
	dict["developers"] = engine_credits_names(AUTHORS_DEVELOPERS);
	return dict;
}

Array Engine::get_copyright_info() const {
	return engine_credits_copyright_info(COPYRIGHT_INFO, COPYRIGHT_INFO_COUNT);
}

Dictionary Engine::get_donor_info() const {
	Dictionary dict;
	dict["patrons"] = engine_credits_names(DONORS_PATRONS);
	dict["platinum_sponsors"] = engine_credits_names(DONORS_SPONSORS_PLATINUM);
	dict["gold_sponsors"] = engine_credits_names(DONORS_SPONSORS_GOLD);
	dict["silver_sponsors"] = engine_credits_names(DONORS_SPONSORS_SILVER);
	dict["diamond_members"] = engine_credits_names(DONORS_MEMBERS_DIAMOND);
	dict["titanium_members"] = engine_credits_names(DONORS_MEMBERS_TITANIUM);
	dict["platinum_members"] = engine_credits_names(DONORS_MEMBERS_PLATINUM);
	dict["gold_members"] = engine_credits_names(DONORS_MEMBERS_GOLD);
	return dict;
}

Dictionary Engine::get_license_info() const {
	return engine_credits_license_info(LICENSE_INFO, LICENSE_INFO_COUNT);
}

String Engine::get_license_text() const {
	return String::utf8(ENGINE_LICENSE_TEXT);
}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
