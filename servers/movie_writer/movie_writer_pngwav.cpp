#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/io/dir_access.h"

MovieWriterPNGWAV::MovieWriterPNGWAV() {
	configured_rate = uint32_t(int64_t(read_movie_setting("editor/movie_writer/mix_rate", int64_t(configured_rate))));
	configured_speaker_mode = AudioDriver::SpeakerMode(int64_t(read_movie_setting("editor/movie_writer/speaker_mode", int64_t(configured_speaker_mode))));
}

String MovieWriterPNGWAV::zeros_str(uint32_t p_index) {
	char digits[9];
	uint32_t divisor = 10000000;
	for (int i = 0; i < 8; i++) {
		digits[i] = char('0' + (p_index / divisor) % 10);
		divisor /= 10;
	}
	digits[8] = '\0';
	return String(digits);
}

bool MovieWriterPNGWAV::handles_file(const String &p_path) const {
	return p_path.get_extension().to_lower() == "png";
}

void MovieWriterPNGWAV::get_supported_extensions(List<String> *r_extensions) const {
	r_extensions->push_back("png");
}

Error MovieWriterPNGWAV::write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	path_prefix = get_path_prefix(p_base_path);

	{
		Ref<DirAccess> d = DirAccess::open(path_prefix.get_base_dir());
		ERR_FAIL_COND_V(d.is_null(), FAILED);
		// The frames of an earlier recording, up to the first one missing.
		const String file = path_prefix.get_file();
		for (uint32_t i = 0;; i++) {
			if (d->remove(file + zeros_str(i) + ".png") != OK) {
				break;
			}
		}
	}

	f_wav = FileAccess::open(path_prefix + ".wav", FileAccess::WRITE_READ);
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_CANT_OPEN);

	writer_fps = MAX(p_fps, 1u);
	frames_written = 0;
	size_limit_reported = false;
	const uint32_t channels = get_channel_count(configured_speaker_mode);
	const uint32_t block_align = channels * 4;
	frame_audio_bytes = configured_rate / writer_fps * block_align;

	f_wav->store_buffer((const uint8_t *)"RIFF", 4);
	f_wav->store_32(36); // Patched: the data size + 36.
	f_wav->store_buffer((const uint8_t *)"WAVE", 4);
	f_wav->store_buffer((const uint8_t *)"fmt ", 4);
	f_wav->store_32(16);
	f_wav->store_16(1); // PCM.
	f_wav->store_16(uint16_t(channels));
	f_wav->store_32(configured_rate);
	f_wav->store_32(configured_rate * block_align);
	f_wav->store_16(uint16_t(block_align));
	f_wav->store_16(32);
	f_wav->store_buffer((const uint8_t *)"data", 4);
	f_wav->store_32(0); // Patched: the data size.
	data_size_pos = uint32_t(f_wav->get_position());
	return OK;
}

Error MovieWriterPNGWAV::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_UNCONFIGURED);

	Error err = OK;
	const Vector<uint8_t> png = p_image.is_valid() ? p_image->save_png_to_buffer() : Vector<uint8_t>();
	const String frame_path = path_prefix + zeros_str(frames_written) + ".png";
	Ref<FileAccess> fi = FileAccess::open(frame_path, FileAccess::WRITE);
	if (fi.is_valid()) {
		fi->store_buffer(png);
	} else {
		// The frame is lost but still counted, so the pictures after it keep their place in time.
		ERR_PRINT("Can't create the movie frame file '" + frame_path + "'.");
		err = ERR_FILE_CANT_WRITE;
	}

	if (f_wav->get_position() + frame_audio_bytes > UINT32_MAX) {
		if (!size_limit_reported) {
			size_limit_reported = true;
			ERR_PRINT("The movie audio file '" + path_prefix + ".wav' would grow beyond 4 GiB, which WAV sizes cannot describe: audio from frame " + itos(frames_written) + " on is not recorded.");
		}
		err = ERR_FILE_CANT_WRITE;
	} else {
		f_wav->store_buffer((const uint8_t *)p_audio_data, frame_audio_bytes);
	}

	frames_written++;
	return err;
}

void MovieWriterPNGWAV::write_end() {
	if (f_wav.is_null()) {
		return;
	}
	const uint32_t data_size = uint32_t(f_wav->get_position() - data_size_pos);
	f_wav->seek(4);
	f_wav->store_32(data_size + 36);
	f_wav->seek(40);
	f_wav->store_32(data_size);
	// The file stays open until the writer goes; later audio lands after the data, not on the header.
	f_wav->seek_end();
}
