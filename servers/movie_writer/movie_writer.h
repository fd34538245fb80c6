#pragma once

// MovieWriter: records a run at a fixed frame rate, each drawn frame with exactly the audio mixed for
// it, and through process-wide statics the registry of writers, one chosen by the movie path's
// extension. The base drives the recording (begin, add_frame, end) and leaves the file to seven
// operations that a built-in writer replaces and a script or extension writer overrides; for the
// latter each one is required and, when nobody answers, reported once for the process and given its
// default. While recording, the dummy audio driver mixes only when add_frame asks, so picture and
// sound stay in step whatever the real speed. Main thread only.

#include "core/io/image.h"
#include "core/math/vector2i.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ovvirtual.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "servers/audio_server.h"

template <>
struct OVExtensionPtrTypeName<const int32_t> {
	static constexpr const char *name = "const int32_t";
};

class MovieWriter : public Object {
	OVCLASS(MovieWriter, Object);

	static constexpr uint32_t MAX_WRITERS = 8;
	static inline MovieWriter *registered_writers[MAX_WRITERS] = {};
	static inline uint32_t writer_count = 0;

	uint64_t frame_rate = 0;
	uint64_t audio_rate = 0;
	uint32_t channel_count = 0;
	float cpu_ms_total = 0;
	float gpu_ms_total = 0;
	String project_title;
	LocalVector<int32_t> frame_audio;

	mutable OVVirtual get_audio_mix_rate_virtual { "_get_audio_mix_rate" };
	mutable OVVirtual get_audio_speaker_mode_virtual { "_get_audio_speaker_mode" };
	mutable OVVirtual write_begin_virtual { "_write_begin" };
	mutable OVVirtual write_frame_virtual { "_write_frame" };
	mutable OVVirtual write_end_virtual { "_write_end" };
	mutable OVVirtual handles_file_virtual { "_handles_file" };
	mutable OVVirtual get_supported_extensions_virtual { "_get_supported_extensions" };

	static void _add_writer_bind(Object *p_writer);

protected:
	static void _bind_methods();

public:
	virtual uint32_t get_audio_mix_rate() const;
	virtual AudioDriver::SpeakerMode get_audio_speaker_mode() const;
	virtual Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	virtual Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data);
	virtual void write_end();
	virtual bool handles_file(const String &p_path) const;
	virtual void get_supported_extensions(List<String> *r_extensions) const;

	// Appends a writer; a full registry and a null writer are refused with a report.
	static void add_writer(MovieWriter *p_writer);
	// The writer added last that takes the path, or null.
	static MovieWriter *find_writer_for_file(const String &p_file);
	// Takes a writer out of the registry before it is deleted.
	static void remove_writer(MovieWriter *p_writer);

	void begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	void add_frame();
	void end();

	// "hh:mm:ss", each part at least two digits, for the whole seconds of p_seconds.
	static String format_movie_time(int32_t p_seconds);
	// Samples per audio frame of a speaker mode, and the bytes one audio frame takes in the files.
	static uint32_t get_channel_count(AudioDriver::SpeakerMode p_mode);
	// A movie setting of the project, or p_default where there is none.
	static Variant read_movie_setting(const char *p_key, const Variant &p_default);
	// The movie path without its extension, under "res://" when relative.
	static String get_path_prefix(const String &p_path);
};
