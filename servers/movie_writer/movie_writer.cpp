#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/display_server.h"
#include "servers/rendering_server.h"

namespace {

constexpr uint32_t V_CONST_REQUIRED = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
constexpr uint32_t V_REQUIRED = METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED;

constexpr uint64_t LOW_DISK_SPACE_BYTES = 10ull * 1024 * 1024 * 1024;

template <uint32_t FLAGS, typename R, typename... Args>
void _add_virtual(const char *p_name) {
	MethodInfo info = ovvirtual_signature<FLAGS, R, Args...>();
	info.name = p_name;
	ClassDB::add_virtual_method(MovieWriter::get_class_static(), info);
}

// A linear picture in the sRGB encoding the movie files expect; alpha stays.
void _linear_to_srgb(const Ref<Image> &p_image) {
	for (int y = 0; y < p_image->get_height(); y++) {
		for (int x = 0; x < p_image->get_width(); x++) {
			p_image->set_pixel(x, y, p_image->get_pixel(x, y).linear_to_srgb());
		}
	}
}

} // namespace

void MovieWriter::_bind_methods() {
	ClassDB::bind_static_method("MovieWriter", D_METHOD("add_writer"), &MovieWriter::_add_writer_bind);

	_add_virtual<V_CONST_REQUIRED, uint32_t>("_get_audio_mix_rate");
	_add_virtual<V_CONST_REQUIRED, int64_t>("_get_audio_speaker_mode");
	_add_virtual<V_CONST_REQUIRED, bool, String>("_handles_file");
	_add_virtual<V_REQUIRED, Error, Vector2i, uint32_t, String>("_write_begin");
	_add_virtual<V_REQUIRED, Error, Ref<Image>, OVExtensionPtr<const int32_t>>("_write_frame");
	_add_virtual<V_REQUIRED, void>("_write_end");
	_add_virtual<V_CONST_REQUIRED, PackedStringArray>("_get_supported_extensions");

	_GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/mix_rate", PROPERTY_HINT_RANGE, "8000,192000,1,suffix:Hz"), 48000);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/speaker_mode", PROPERTY_HINT_ENUM, "Stereo,3.1,5.1,7.1"), 0);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/mjpeg_quality", PROPERTY_HINT_RANGE, "0.01,1.0,0.01"), 0.75);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "editor/movie_writer/movie_file"), String(), false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::BOOL, "editor/movie_writer/disable_vsync"), false, false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/fps", PROPERTY_HINT_RANGE, "1,300,1,suffix:FPS"), 60, false, false, true);
}

uint32_t MovieWriter::get_audio_mix_rate() const {
	uint32_t ret = 48000;
	OVVIRTUAL(get_audio_mix_rate, V_CONST_REQUIRED, ret);
	return ret;
}

AudioDriver::SpeakerMode MovieWriter::get_audio_speaker_mode() const {
	int64_t ret = AudioDriver::SPEAKER_MODE_STEREO;
	OVVIRTUAL(get_audio_speaker_mode, V_CONST_REQUIRED, ret);
	return AudioDriver::SpeakerMode(ret);
}

Error MovieWriter::write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	Error ret = ERR_UNCONFIGURED;
	OVVIRTUAL(write_begin, V_REQUIRED, ret, Vector2i(p_movie_size), p_fps, p_base_path);
	return ret;
}

Error MovieWriter::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	Error ret = ERR_UNCONFIGURED;
	OVVIRTUAL(write_frame, V_REQUIRED, ret, p_image, OVExtensionPtr<const int32_t>(p_audio_data));
	return ret;
}

void MovieWriter::write_end() {
	OVVirtual::NoResult none;
	OVVIRTUAL(write_end, V_REQUIRED, none);
}

bool MovieWriter::handles_file(const String &p_path) const {
	bool ret = false;
	OVVIRTUAL(handles_file, V_CONST_REQUIRED, ret, p_path);
	return ret;
}

void MovieWriter::get_supported_extensions(List<String> *r_extensions) const {
	PackedStringArray extensions;
	if (OVVIRTUAL(get_supported_extensions, V_CONST_REQUIRED, extensions)) {
		for (const String &extension : extensions) {
			r_extensions->push_back(extension);
		}
	}
}

void MovieWriter::_add_writer_bind(Object *p_writer) {
	add_writer(Object::cast_to<MovieWriter>(p_writer));
}

void MovieWriter::add_writer(MovieWriter *p_writer) {
	// An empty slot would be asked by every search.
	ERR_FAIL_NULL(p_writer);
	ERR_FAIL_COND(writer_count == MAX_WRITERS);
	registered_writers[writer_count++] = p_writer;
}

MovieWriter *MovieWriter::find_writer_for_file(const String &p_file) {
	// The writer added last wins, so a later writer can take over an extension.
	for (int i = int(writer_count) - 1; i >= 0; i--) {
		if (registered_writers[i]->handles_file(p_file)) {
			return registered_writers[i];
		}
	}
	return nullptr;
}

void MovieWriter::remove_writer(MovieWriter *p_writer) {
	for (uint32_t i = 0; i < writer_count; i++) {
		if (registered_writers[i] == p_writer) {
			for (uint32_t j = i + 1; j < writer_count; j++) {
				registered_writers[j - 1] = registered_writers[j];
			}
			registered_writers[--writer_count] = nullptr;
			return;
		}
	}
}

String MovieWriter::format_movie_time(int32_t p_seconds) {
	return vformat("%s:%s:%s", String::num_int64(p_seconds / 3600).pad_zeros(2), String::num_int64((p_seconds % 3600) / 60).pad_zeros(2), String::num_int64(p_seconds % 60).pad_zeros(2));
}

uint32_t MovieWriter::get_channel_count(AudioDriver::SpeakerMode p_mode) {
	switch (p_mode) {
		case AudioDriver::SPEAKER_SURROUND_31:
		case AudioDriver::SPEAKER_SURROUND_51:
		case AudioDriver::SPEAKER_SURROUND_71:
			return 2 * uint32_t(p_mode) + 2;
		default:
			return 2;
	}
}

String MovieWriter::get_path_prefix(const String &p_path) {
	const String prefix = p_path.get_basename();
	return prefix.is_relative_path() ? "res://" + prefix : prefix;
}

Variant MovieWriter::read_movie_setting(const char *p_key, const Variant &p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_setting(p_key) ? settings->get_setting_with_override(p_key) : p_default;
}

void MovieWriter::begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	project_title = read_movie_setting("application/config/name", String());
	print_line(vformat("Movie Maker mode enabled, recording movie at %d FPS...", p_fps));

	// The free space of the volume the movie goes to; the folder of the current directory when the
	// movie's folder cannot be opened.
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid()) {
		const ProjectSettings *settings = ProjectSettings::get_singleton();
		const String folder = get_path_prefix(p_base_path).get_base_dir();
		dir->change_dir(settings ? settings->globalize_path(folder) : folder);
		const uint64_t space_left = dir->get_space_left();
		if (space_left < LOW_DISK_SPACE_BYTES) {
			WARN_PRINT(vformat("Current available space on disk is low (%s). MovieWriter will fail during movie recording if the disk runs out of available space.", String::humanize_size(space_left)));
		}
	}

	cpu_ms_total = 0;
	gpu_ms_total = 0;

	AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_singleton();
	audio_rate = get_audio_mix_rate();
	if (dummy) {
		dummy->set_mix_rate(int(audio_rate));
		dummy->set_speaker_mode(get_audio_speaker_mode());
	}
	// Every division below needs a rate; the command line refuses 0, a script writer may not.
	frame_rate = MAX(p_fps, 1u);
	if (audio_rate % frame_rate != 0) {
		WARN_PRINT("MovieWriter's audio mix rate (" + itos(int64_t(audio_rate)) + ") can not be divided by the recording FPS (" + itos(int64_t(frame_rate)) + "). Audio may go out of sync over time.");
	}
	channel_count = dummy ? uint32_t(dummy->get_channels()) : get_channel_count(get_audio_speaker_mode());
	frame_audio.resize(uint32_t(uint64_t(channel_count) * audio_rate / frame_rate));
	if (!frame_audio.is_empty()) {
		memset(frame_audio.ptr(), 0, frame_audio.size() * sizeof(int32_t));
	}

	write_begin(p_movie_size, uint32_t(frame_rate), p_base_path);
}

void MovieWriter::add_frame() {
	const uint64_t frames_drawn = Engine::get_singleton()->get_frames_drawn();
	const uint64_t rate = MAX(frame_rate, uint64_t(1)); // 0 before begin.
	const String movie_time = format_movie_time(int32_t(frames_drawn / rate));
	if (DisplayServer *ds = DisplayServer::get_singleton()) {
		ds->window_set_title(vformat("MovieWriter: Frame %d (time: %s) - %s", frames_drawn, movie_time, project_title), DisplayServer::MAIN_WINDOW_ID);
	}

	Ref<Image> image;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		const RID main_vp = rs->viewport_find_from_screen_attachment(DisplayServer::MAIN_WINDOW_ID);
		const RID main_vp_texture = rs->viewport_get_texture(main_vp);
		image = rs->texture_2d_get(main_vp_texture);
		if (image.is_valid() && rs->viewport_is_using_hdr_2d(main_vp)) {
			image->convert(Image::FORMAT_RGBA8);
			_linear_to_srgb(image);
		}
		rs->viewport_set_measure_render_time(main_vp, true);
		cpu_ms_total = float(double(cpu_ms_total) + rs->viewport_get_measured_render_time_cpu(main_vp));
		cpu_ms_total = float(double(cpu_ms_total) + rs->get_frame_setup_time_cpu());
		gpu_ms_total = float(double(gpu_ms_total) + rs->viewport_get_measured_render_time_gpu(main_vp));
	}

	if (AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_singleton()) {
		dummy->mix_audio(int(audio_rate / rate), frame_audio.ptr());
	}
	write_frame(image, frame_audio.ptr());
}

void MovieWriter::end() {
	write_end();

	print_line("----------------");
	String movie_path = Engine::get_singleton()->get_write_movie_path();
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (movie_path.is_relative_path() && settings) {
		movie_path = settings->globalize_path("res://").path_join(movie_path);
	}
	print_line(vformat("Done recording movie at path: %s", movie_path));

	const uint64_t frames_drawn = Engine::get_singleton()->get_frames_drawn();
	const int32_t movie_seconds = int32_t(frames_drawn / MAX(frame_rate, uint64_t(1)));
	const int32_t real_seconds = int32_t(OS::get_singleton()->get_ticks_msec() / 1000);
	// A run shorter than a second counts as one, and a run without frames averages to 0.
	const float speed = float(movie_seconds) / float(MAX(real_seconds, 1)) * 100;
	print_line(vformat("%d frames at %d FPS (movie length: %s), recorded in %s (%d%% of real-time speed).", frames_drawn, frame_rate, format_movie_time(movie_seconds), format_movie_time(real_seconds), int64_t(speed)));
	const float frames = float(MAX(frames_drawn, uint64_t(1)));
	print_line(vformat("CPU time: %.2f seconds (average: %.2f ms/frame)", cpu_ms_total / 1000, cpu_ms_total / frames));
	print_line(vformat("GPU time: %.2f seconds (average: %.2f ms/frame)", gpu_ms_total / 1000, gpu_ms_total / frames));
	print_line("----------------");
}
