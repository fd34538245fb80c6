#pragma once

// MovieWriterMJPEG: the built-in writer of ".avi" paths. One RIFF file with two streams, motion-JPEG
// video (every frame a whole JPEG picture, chunks "00db") and signed 32-bit PCM audio ("01wb"); the
// header's counts and sizes are written as 0 first and filled in by write_end, which also appends
// the index. Sizes and offsets are 32-bit, so a file holds at most 4 GiB: a frame that would grow it
// past that is refused with a report, and the file stays readable.

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

class MovieWriterMJPEG : public MovieWriter {
	OVCLASS(MovieWriterMJPEG, MovieWriter);

	uint32_t configured_rate = 48000;
	AudioDriver::SpeakerMode configured_speaker_mode = AudioDriver::SPEAKER_MODE_STEREO;
	String avi_path;
	uint32_t frames_written = 0;
	uint32_t writer_fps = 0;
	float jpeg_quality = 0.75;
	uint32_t frame_audio_bytes = 0;
	Vector<uint32_t> padded_jpeg_sizes;
	uint64_t frame_count_pos = 0;
	uint64_t video_length_pos = 0;
	uint64_t odml_frame_count_pos = 0;
	uint64_t audio_length_pos = 0;
	uint64_t movi_size_pos = 0;
	bool size_limit_reported = false;
	Ref<FileAccess> f;

protected:
	static void _bind_methods() {}

public:
	uint32_t get_audio_mix_rate() const override { return configured_rate; }
	AudioDriver::SpeakerMode get_audio_speaker_mode() const override { return configured_speaker_mode; }
	bool handles_file(const String &p_path) const override;
	void get_supported_extensions(List<String> *r_extensions) const override;

	Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
	void write_end() override;

	// Reads the movie settings of the project.
	MovieWriterMJPEG();
};
