#pragma once

// MovieWriterPNGWAV: the built-in writer of ".png" paths. Every frame becomes a PNG file numbered in
// eight digits after the movie path's stem (clip.png gives clip00000000.png, clip00000001.png, ...),
// and all audio one WAV file of signed 32-bit PCM beside them (clip.wav), whose two sizes write_end
// fills in. The frames of an earlier recording under the same stem are removed first. The WAV sizes
// are 32-bit: audio that would grow the file past 4 GiB is refused with a report.

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

class MovieWriterPNGWAV : public MovieWriter {
	OVCLASS(MovieWriterPNGWAV, MovieWriter);

	uint32_t configured_rate = 48000;
	AudioDriver::SpeakerMode configured_speaker_mode = AudioDriver::SPEAKER_MODE_STEREO;
	String path_prefix;
	uint32_t frames_written = 0;
	uint32_t writer_fps = 0;
	uint32_t frame_audio_bytes = 0;
	uint32_t data_size_pos = 0;
	bool size_limit_reported = false;
	Ref<FileAccess> f_wav;

protected:
	static void _bind_methods() {}

public:
	// The eight-digit number of a frame file; larger numbers keep their last eight digits.
	static String zeros_str(uint32_t p_index);

	uint32_t get_audio_mix_rate() const override { return configured_rate; }
	AudioDriver::SpeakerMode get_audio_speaker_mode() const override { return configured_speaker_mode; }
	bool handles_file(const String &p_path) const override;
	void get_supported_extensions(List<String> *r_extensions) const override;

	Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
	void write_end() override;

	// Reads the movie settings of the project.
	MovieWriterPNGWAV();
};
