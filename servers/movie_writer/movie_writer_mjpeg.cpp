#include "servers/movie_writer/movie_writer_mjpeg.h"


namespace {

void _store_tag(const Ref<FileAccess> &p_file, const char *p_tag) {
	p_file->store_buffer((const uint8_t *)p_tag, 4);
}

// The index entry of one chunk: id, key-frame flag, offset from the "movi" type, size.
void _store_index_entry(const Ref<FileAccess> &p_file, const char *p_tag, uint32_t p_offset, uint32_t p_size) {
	_store_tag(p_file, p_tag);
	p_file->store_32(16);
	p_file->store_32(p_offset);
	p_file->store_32(p_size);
}

} // namespace

MovieWriterMJPEG::MovieWriterMJPEG() {
	configured_rate = uint32_t(int64_t(read_movie_setting("editor/movie_writer/mix_rate", int64_t(configured_rate))));
	configured_speaker_mode = AudioDriver::SpeakerMode(int64_t(read_movie_setting("editor/movie_writer/speaker_mode", int64_t(configured_speaker_mode))));
	jpeg_quality = float(double(read_movie_setting("editor/movie_writer/mjpeg_quality", jpeg_quality)));
}

bool MovieWriterMJPEG::handles_file(const String &p_path) const {
	return p_path.get_extension().to_lower() == "avi";
}

void MovieWriterMJPEG::get_supported_extensions(List<String> *r_extensions) const {
	r_extensions->push_back("avi");
}

Error MovieWriterMJPEG::write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	avi_path = get_path_prefix(p_base_path) + ".avi";
	f = FileAccess::open(avi_path, FileAccess::WRITE_READ);
	ERR_FAIL_COND_V(f.is_null(), ERR_CANT_OPEN);

	writer_fps = MAX(p_fps, 1u);
	frames_written = 0;
	padded_jpeg_sizes.clear();
	size_limit_reported = false;
	const uint32_t channels = get_channel_count(configured_speaker_mode);
	const uint32_t block_align = channels * 4;
	frame_audio_bytes = configured_rate / writer_fps * block_align;
	const uint32_t width = uint32_t(p_movie_size.width);
	const uint32_t height = uint32_t(p_movie_size.height);

	_store_tag(f, "RIFF");
	f->store_32(0); // Patched: the file length - 8.
	_store_tag(f, "AVI ");
	_store_tag(f, "LIST");
	f->store_32(300);
	_store_tag(f, "hdrl");
	_store_tag(f, "avih");
	f->store_32(56);
	f->store_32(1000000 / writer_fps);
	f->store_32(7000);
	f->store_32(0);
	f->store_32(16); // Has an index.
	frame_count_pos = f->get_position();
	f->store_32(0);
	f->store_32(0);
	f->store_32(2);
	f->store_32(0);
	f->store_32(width);
	f->store_32(height);
	for (int i = 0; i < 4; i++) {
		f->store_32(0);
	}

	// The video stream; its list also holds the extended header.
	_store_tag(f, "LIST");
	f->store_32(132);
	_store_tag(f, "strl");
	_store_tag(f, "strh");
	f->store_32(48);
	_store_tag(f, "vids");
	_store_tag(f, "MJPG");
	f->store_32(0);
	f->store_16(0);
	f->store_16(0);
	f->store_32(0);
	f->store_32(1);
	f->store_32(writer_fps);
	f->store_32(0);
	video_length_pos = f->get_position();
	f->store_32(0);
	f->store_32(0);
	f->store_32(0);
	f->store_32(0);
	_store_tag(f, "strf");
	f->store_32(40);
	f->store_32(40);
	f->store_32(width);
	f->store_32(height);
	f->store_16(1);
	f->store_16(24);
	_store_tag(f, "MJPG");
	f->store_32(((width * 3 + 3) & ~3u) * height);
	for (int i = 0; i < 4; i++) {
		f->store_32(0);
	}
	_store_tag(f, "LIST");
	f->store_32(16);
	_store_tag(f, "odml");
	_store_tag(f, "dmlh");
	f->store_32(4);
	odml_frame_count_pos = f->get_position();
	f->store_32(0);

	// The audio stream.
	_store_tag(f, "LIST");
	f->store_32(84);
	_store_tag(f, "strl");
	_store_tag(f, "strh");
	f->store_32(48);
	_store_tag(f, "auds");
	f->store_32(0);
	f->store_32(0);
	f->store_16(0);
	f->store_16(0);
	f->store_32(0);
	f->store_32(block_align);
	f->store_32(configured_rate * block_align);
	f->store_32(0);
	audio_length_pos = f->get_position();
	f->store_32(0);
	f->store_32(12288);
	f->store_32(0xFFFFFFFF);
	f->store_32(block_align);
	_store_tag(f, "strf");
	f->store_32(16);
	f->store_16(1); // PCM.
	f->store_16(uint16_t(channels));
	f->store_32(configured_rate);
	f->store_32(configured_rate * block_align);
	f->store_16(uint16_t(block_align));
	f->store_16(32);

	_store_tag(f, "LIST");
	movi_size_pos = f->get_position();
	f->store_32(0);
	_store_tag(f, "movi");
	return OK;
}

Error MovieWriterMJPEG::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	ERR_FAIL_COND_V(f.is_null(), ERR_UNCONFIGURED);

	const Vector<uint8_t> jpg = p_image.is_valid() ? p_image->save_jpg_to_buffer(jpeg_quality) : Vector<uint8_t>();
	const uint32_t jpg_size = uint32_t(jpg.size());
	const uint32_t padded_size = jpg_size + (jpg_size & 1);

	// The file with this frame and the index that will follow, which 32-bit sizes must still describe.
	const uint64_t index_bytes = 8 + 32 * (uint64_t(frames_written) + 1);
	if (f->get_position() + 16 + padded_size + frame_audio_bytes + index_bytes > UINT32_MAX) {
		if (!size_limit_reported) {
			size_limit_reported = true;
			ERR_PRINT("The movie file '" + avi_path + "' would grow beyond 4 GiB, which AVI sizes cannot describe: frames from " + itos(frames_written) + " on are not recorded.");
		}
		return ERR_FILE_CANT_WRITE;
	}

	_store_tag(f, "00db");
	f->store_32(jpg_size);
	f->store_buffer(jpg);
	if (jpg_size & 1) {
		f->store_8(0);
	}
	padded_jpeg_sizes.push_back(padded_size);

	_store_tag(f, "01wb");
	f->store_32(frame_audio_bytes);
	f->store_buffer((const uint8_t *)p_audio_data, frame_audio_bytes);

	frames_written++;
	return OK;
}

void MovieWriterMJPEG::write_end() {
	if (f.is_null()) {
		return;
	}
	_store_tag(f, "idx1");
	f->store_32(frames_written * 32);
	uint32_t offset = 4;
	uint32_t movi_size = 4;
	for (const uint32_t padded_size : padded_jpeg_sizes) {
		_store_index_entry(f, "00db", offset, padded_size);
		_store_index_entry(f, "01wb", offset + padded_size + 8, frame_audio_bytes);
		offset += padded_size + frame_audio_bytes + 16;
		movi_size += padded_size + frame_audio_bytes + 16;
	}

	const uint64_t file_length = f->get_position();
	f->seek(4);
	f->store_32(uint32_t(file_length - 8));
	for (const uint64_t pos : { frame_count_pos, video_length_pos, odml_frame_count_pos }) {
		f->seek(pos);
		f->store_32(frames_written);
	}
	f->seek(audio_length_pos);
	f->store_32(uint32_t(uint64_t(configured_rate) * frames_written / writer_fps));
	f->seek(movi_size_pos);
	f->store_32(movi_size);
	f.unref();
}
