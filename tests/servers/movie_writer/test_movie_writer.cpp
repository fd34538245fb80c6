#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_mjpeg.h"
#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/string/print_string.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/resource_saver_png.h"
#include "modules/jpg/image_loader_jpg.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/display_server_headless.h"
#include "servers/rendering_server.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_movie_writer {

using io_test::read_bytes;

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

// Little-endian bytes written by hand, to compare the files with.
struct Bytes {
	std::vector<uint8_t> data;
	Bytes &tag(const char *p_tag) {
		data.insert(data.end(), p_tag, p_tag + 4);
		return *this;
	}
	Bytes &u16(uint16_t p_value) {
		data.push_back(uint8_t(p_value));
		data.push_back(uint8_t(p_value >> 8));
		return *this;
	}
	Bytes &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			data.push_back(uint8_t(p_value >> (8 * i)));
		}
		return *this;
	}
};

uint32_t u32_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
	uint32_t value = 0;
	for (int i = 0; i < 4; i++) {
		value |= uint32_t(p_bytes.at(p_offset + i)) << (8 * i);
	}
	return value;
}

std::string tag_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
	return std::string(p_bytes.begin() + p_offset, p_bytes.begin() + p_offset + 4);
}

// A renderer whose main window shows a given picture and takes fixed times to draw it.
class FrameRenderer : public RenderingServer {
public:
	Ref<Image> frame;
	bool hdr = false;
	bool measuring = false;
	RID viewport_find_from_screen_attachment(int p_screen) const override { return p_screen == 0 ? RID::from_uint64(7) : RID(); }
	RID viewport_get_texture(RID p_viewport) const override { return p_viewport == RID::from_uint64(7) ? RID::from_uint64(8) : RID(); }
	Ref<Image> texture_2d_get(RID p_texture) const override {
		return p_texture == RID::from_uint64(8) && frame.is_valid() ? Ref<Image>(memnew(Image(frame->get_width(), frame->get_height(), false, frame->get_format(), frame->get_data()))) : Ref<Image>();
	}
	bool viewport_is_using_hdr_2d(RID p_viewport) const override { return hdr; }
	void viewport_set_measure_render_time(RID p_viewport, bool p_enable) override { measuring = p_enable; }
	double viewport_get_measured_render_time_cpu(RID p_viewport) const override { return 1.5; }
	double viewport_get_measured_render_time_gpu(RID p_viewport) const override { return 0.25; }
	double get_frame_setup_time_cpu() const override { return 0.5; }
};

class TitleDisplay : public DisplayServerHeadless {
public:
	std::vector<std::string> titles;
	void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) override {
		if (p_window == MAIN_WINDOW_ID) {
			titles.push_back(text(p_title));
		}
	}
};

struct PrintCapture {
	std::vector<std::string> lines;
	PrintHandlerList handler;
	static void _record(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		((PrintCapture *)p_self)->lines.push_back(text(p_string));
	}
	PrintCapture() {
		handler.printfunc = &_record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCapture() { remove_print_handler(&handler); }
};

// Stands in for the JPEG encoder: its output's length is the picture's width times 100 plus 1, so
// the tests choose odd and even chunk lengths, and its bytes count up from the picture's first red.
Vector<uint8_t> fake_jpeg(const Ref<Image> &p_image, float p_quality) {
	Vector<uint8_t> out;
	out.resize(p_image->get_width() * 100 + 1);
	const uint8_t first = uint8_t(p_image->get_pixel(0, 0).r * 255 + 0.5);
	for (int i = 0; i < out.size(); i++) {
		out.write[i] = uint8_t(first + i);
	}
	return out;
}

class MovieWriterTest : public io_test::FileTest {
protected:
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	AudioServer *audio_server = nullptr;
	FrameRenderer *renderer = nullptr;
	TitleDisplay *display = nullptr;
	ImageLoaderPNG *png_loader = nullptr;

	void SetUp() override {
		io_test::FileTest::SetUp();
		io_test::write_bytes(native("project.orvid"), io_test::bytes_of(std::string("config_version=5\n")));
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
		ASSERT_EQ(settings->setup(String::utf8(scratch.c_str()), "", false, false), OK);
		settings->set_setting("application/config/name", "Demo");
		audio_server = memnew(AudioServer);
		AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_singleton();
		dummy->set_use_threads(false);
		dummy->set_speaker_mode(AudioDriver::SPEAKER_MODE_STEREO);
		dummy->init();
		dummy->start();
		renderer = memnew(FrameRenderer);
		display = memnew(TitleDisplay);
		png_loader = memnew(ImageLoaderPNG);
		Image::save_png_buffer_func = &ResourceSaverPNG::save_image_to_buffer;
	}
	void TearDown() override {
		Image::save_png_buffer_func = nullptr;
		Image::save_jpg_buffer_func = nullptr;
		memdelete(png_loader);
		memdelete(display);
		memdelete(renderer);
		AudioDriverDummy::get_dummy_singleton()->finish();
		memdelete(audio_server);
		memdelete(settings);
		memdelete(engine);
		io_test::FileTest::TearDown();
	}

	// A picture whose first pixel's red is p_red / 255.
	static Ref<Image> picture(int p_width, int p_height, int p_red) {
		Ref<Image> image = memnew(Image(p_width, p_height, false, Image::FORMAT_RGBA8));
		image->fill(Color(0, 0.5, 1, 1));
		image->set_pixel(0, 0, Color(p_red / 255.0, 0, 0, 1));
		return image;
	}

	// Records p_frames frames through the writer as the frame loop does.
	void record(MovieWriter *p_writer, const char *p_path, uint32_t p_fps, int p_frames) {
		engine->set_write_movie_path(p_path);
		p_writer->begin(Size2i(8, 4), p_fps, p_path);
		for (int i = 0; i < p_frames; i++) {
			renderer->frame = picture(8, 4, 10 * (i + 1));
			engine->increment_frames_drawn();
			p_writer->add_frame();
		}
		p_writer->end();
	}
};

TEST_F(MovieWriterTest, TheWriterAddedLastThatTakesThePathIsChosen) {
	MovieWriterMJPEG avi;
	MovieWriterPNGWAV png;
	MovieWriter::add_writer(&avi);
	MovieWriter::add_writer(&png);

	// A writer added later takes over ".avi".
	class LateAvi : public MovieWriterPNGWAV {
	public:
		bool handles_file(const String &p_path) const override { return p_path.ends_with(".avi"); }
	};
	struct Case {
		const char *path;
		bool with_late_writer;
		MovieWriter *expected;
	};
	LateAvi late;
	const Case cases[] = {
		{ "res://clip.png", false, &png },
		{ "res://clip.avi", false, &avi },
		{ "/tmp/CLIP.AVI", false, &avi },
		{ "clip.mp4", false, nullptr },
		{ "clip", false, nullptr },
		{ "res://clip.avi", true, &late },
		{ "res://clip.AVI", true, &avi },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		if (c.with_late_writer) {
			MovieWriter::add_writer(&late);
		}
		EXPECT_EQ(MovieWriter::find_writer_for_file(c.path), c.expected);
		MovieWriter::remove_writer(&late);
	}

	// Eight slots: the ninth writer and a null one are refused and change nothing.
	MovieWriterPNGWAV more[7];
	for (int i = 0; i < 6; i++) {
		MovieWriter::add_writer(&more[i]);
	}
	ReportCapture reports;
	MovieWriter::add_writer(&more[6]);
	MovieWriter::add_writer(nullptr);
	ASSERT_EQ(reports.count(), 2u);
	EXPECT_EQ(reports.reports[0].error, "Condition \"writer_count == MAX_WRITERS\" is true.");
	EXPECT_EQ(reports.reports[1].error, "Parameter \"p_writer\" is null.");
	EXPECT_EQ(MovieWriter::find_writer_for_file("x.png"), &more[5]);
	MovieWriter::remove_writer(&more[6]);
	for (int i = 5; i >= 0; i--) {
		MovieWriter::remove_writer(&more[i]);
	}
	EXPECT_EQ(MovieWriter::find_writer_for_file("x.png"), &png);
	MovieWriter::remove_writer(&png);
	MovieWriter::remove_writer(&avi);
	EXPECT_EQ(MovieWriter::find_writer_for_file("x.avi"), nullptr);
}

// The only test of this program that registers the class, so its settings go to this project.
TEST_F(MovieWriterTest, RegisteringTheClassDeclaresTheSettingsAndBindsAddWriter) {
	ClassDB::register_class<MovieWriter>();
	struct Row {
		const char *key;
		Variant value;
		PropertyHint hint;
		const char *hint_string;
		bool basic;
	};
	const Row rows[] = {
		{ "editor/movie_writer/mix_rate", 48000, PROPERTY_HINT_RANGE, "8000,192000,1,suffix:Hz", false },
		{ "editor/movie_writer/speaker_mode", 0, PROPERTY_HINT_ENUM, "Stereo,3.1,5.1,7.1", false },
		{ "editor/movie_writer/mjpeg_quality", 0.75, PROPERTY_HINT_RANGE, "0.01,1.0,0.01", false },
		{ "editor/movie_writer/movie_file", String(), PROPERTY_HINT_NONE, "", true },
		{ "editor/movie_writer/disable_vsync", false, PROPERTY_HINT_NONE, "", true },
		{ "editor/movie_writer/fps", 60, PROPERTY_HINT_RANGE, "1,300,1,suffix:FPS", true },
	};
	List<PropertyInfo> listed;
	settings->get_property_list(&listed);
	int previous_order = -1;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.key);
		EXPECT_EQ(settings->get_setting(row.key), row.value);
		EXPECT_GT(settings->get_order(row.key), previous_order);
		previous_order = settings->get_order(row.key);
		const PropertyInfo *info = nullptr;
		for (const PropertyInfo &property : listed) {
			info = property.name == row.key ? &property : info;
		}
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->type, row.value.get_type());
		EXPECT_EQ(info->hint, row.hint);
		EXPECT_EQ(text(info->hint_string), row.hint_string);
		EXPECT_EQ(bool(info->usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING), row.basic);
	}

	// Scripts add writers through the static method; an object of another class arrives as null.
	MethodBind *add_writer = ClassDB::get_method("MovieWriter", "add_writer");
	ASSERT_NE(add_writer, nullptr);
	EXPECT_TRUE(add_writer->is_static());
	MovieWriterPNGWAV writer;
	Object other;
	Callable::CallError error;
	for (Object *argument : { (Object *)&other, (Object *)&writer }) {
		const Variant arg = argument;
		const Variant *args[] = { &arg };
		ReportCapture reports;
		add_writer->call(nullptr, args, 1, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(reports.has_error("Parameter \"p_writer\" is null."), argument == &other);
	}
	EXPECT_EQ(MovieWriter::find_writer_for_file("clip.png"), &writer);
	MovieWriter::remove_writer(&writer);
}

TEST(MovieWriter, MovieTimeAndFrameNumberTexts) {
	const std::pair<int32_t, const char *> times[] = {
		{ 0, "00:00:00" },
		{ 65, "00:01:05" },
		{ 3 * 3600 + 7, "03:00:07" },
		{ 360000, "100:00:00" },
	};
	for (const auto &[seconds, expected] : times) {
		EXPECT_EQ(text(MovieWriter::format_movie_time(seconds)), expected);
	}
	const std::pair<uint32_t, const char *> numbers[] = {
		{ 0, "00000000" },
		{ 42, "00000042" },
		{ 99999999, "99999999" },
		{ 123456789, "23456789" },
	};
	for (const auto &[number, expected] : numbers) {
		EXPECT_EQ(text(MovieWriterPNGWAV::zeros_str(number)), expected);
	}
}

TEST_F(MovieWriterTest, PngFramesAndAWavFileBesideThem) {
	std::filesystem::create_directories(native("shots"));
	// An earlier recording's frames 0 to 4 and 6: the first gap ends the clean-up.
	for (int i : { 0, 1, 2, 3, 4, 6 }) {
		io_test::write_bytes(native(("shots/clip" + text(MovieWriterPNGWAV::zeros_str(i)) + ".png").c_str()), { 1, 2, 3 });
	}
	MovieWriterPNGWAV writer;
	PrintCapture prints;
	ReportCapture reports;
	record(&writer, "shots/clip.png", 60, 3);

	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		const std::vector<uint8_t> png = read_bytes(native(("shots/clip" + text(MovieWriterPNGWAV::zeros_str(i)) + ".png").c_str()));
		ASSERT_GT(png.size(), 8u);
		Ref<Image> frame = ImageLoaderPNG::load_mem_png(png.data(), int(png.size()));
		ASSERT_TRUE(frame.is_valid());
		EXPECT_EQ(frame->get_width(), 8);
		EXPECT_EQ(frame->get_height(), 4);
		const Ref<Image> shown = picture(8, 4, 10 * (i + 1));
		EXPECT_EQ(frame->get_pixel(0, 0), shown->get_pixel(0, 0));
		EXPECT_EQ(frame->get_pixel(7, 3), shown->get_pixel(7, 3));
	}
	EXPECT_FALSE(std::filesystem::exists(native("shots/clip00000003.png")));
	EXPECT_FALSE(std::filesystem::exists(native("shots/clip00000004.png")));
	EXPECT_TRUE(std::filesystem::exists(native("shots/clip00000006.png")));

	// Stereo at 48000 Hz and 60 frames per second: 800 audio frames of 8 bytes per frame, silent.
	const std::vector<uint8_t> wav = read_bytes(native("shots/clip.wav"));
	const uint32_t data_size = 3 * 6400;
	Bytes header;
	header.tag("RIFF").u32(data_size + 36).tag("WAVE").tag("fmt ").u32(16).u16(1).u16(2).u32(48000).u32(384000).u16(8).u16(32).tag("data").u32(data_size);
	ASSERT_EQ(wav.size(), 44 + data_size);
	EXPECT_EQ(std::vector<uint8_t>(wav.begin(), wav.begin() + 44), header.data);
	EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()), std::vector<uint8_t>(data_size, 0));

	// The window title follows the frames, and the end sums up the run.
	ASSERT_EQ(display->titles.size(), 3u);
	EXPECT_EQ(display->titles[2], "MovieWriter: Frame 3 (time: 00:00:00) - Demo");
	EXPECT_TRUE(renderer->measuring);
	ASSERT_GE(prints.lines.size(), 7u);
	EXPECT_EQ(prints.lines[0], "Movie Maker mode enabled, recording movie at 60 FPS...");
	const size_t end = prints.lines.size() - 6;
	EXPECT_EQ(prints.lines[end], "----------------");
	EXPECT_EQ(prints.lines[end + 1], "Done recording movie at path: " + scratch + "/shots/clip.png");
	EXPECT_EQ(prints.lines[end + 2].rfind("3 frames at 60 FPS (movie length: 00:00:00), recorded in ", 0), 0u) << prints.lines[end + 2];
	EXPECT_EQ(prints.lines[end + 3], "CPU time: 0.01 seconds (average: 2.00 ms/frame)");
	EXPECT_EQ(prints.lines[end + 4], "GPU time: 0.00 seconds (average: 0.25 ms/frame)");
	EXPECT_EQ(prints.lines[end + 5], "----------------");
	for (const ReportCapture::Report &r : reports.reports) {
		// Only the free-space warning may come, on a small disk.
		EXPECT_EQ(r.message.rfind("Current available space on disk is low", 0), 0u) << r.message;
	}
}

TEST_F(MovieWriterTest, PngWavPathsAndChannelLayouts) {
	struct Case {
		const char *path;
		int speaker_mode;
		uint32_t fps;
		int frames;
		const char *first_frame; // Relative to the project folder.
		const char *wav;
		uint16_t channels;
		uint32_t bytes_per_frame;
	};
	const Case cases[] = {
		{ "clip.png", 0, 60, 2, "clip00000000.png", "clip.wav", 2, 6400 },
		{ "CLIP.PNG", 0, 60, 1, "CLIP00000000.png", "CLIP.wav", 2, 6400 },
		// 5.1 is set on the started driver, which must grow its buffer to six channels.
		{ "surround.png", 2, 60, 2, "surround00000000.png", "surround.wav", 6, 800 * 24 },
		{ "seven.png", 3, 7, 1, "seven00000000.png", "seven.wav", 8, 6857 * 32 },
		{ "empty.png", 0, 60, 0, nullptr, "empty.wav", 2, 6400 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		settings->set_setting("editor/movie_writer/speaker_mode", c.speaker_mode);
		MovieWriterPNGWAV writer;
		ReportCapture reports;
		record(&writer, c.path, c.fps, c.frames);
		if (c.first_frame) {
			EXPECT_TRUE(std::filesystem::exists(native(c.first_frame)));
		}
		const std::vector<uint8_t> wav = read_bytes(native(c.wav));
		ASSERT_EQ(wav.size(), 44 + c.frames * c.bytes_per_frame);
		EXPECT_EQ(u32_at(wav, 4), 36 + c.frames * c.bytes_per_frame);
		EXPECT_EQ(wav[22] | (wav[23] << 8), c.channels);
		EXPECT_EQ(u32_at(wav, 40), c.frames * c.bytes_per_frame);
		EXPECT_EQ(reports.has_error("MovieWriter's audio mix rate (48000) can not be divided by the recording FPS (7). Audio may go out of sync over time."), c.fps == 7);
	}
}

TEST_F(MovieWriterTest, AFolderThatCannotBeOpenedRecordsNothing) {
	MovieWriterPNGWAV writer;
	ReportCapture reports;
	record(&writer, "missing/clip.png", 60, 2);
	EXPECT_TRUE(reports.has_error("Condition \"d.is_null()\" is true. Returning: FAILED"));
	EXPECT_TRUE(reports.has_error("Condition \"f_wav.is_null()\" is true. Returning: ERR_UNCONFIGURED"));
	EXPECT_FALSE(std::filesystem::exists(native("missing")));
}

// The 332-byte header of an AVI file as laid out field by field, with the patched values given.
std::vector<uint8_t> avi_header(uint32_t p_riff_size, uint32_t p_fps, uint32_t p_width, uint32_t p_height, uint16_t p_channels, uint32_t p_frames, uint32_t p_audio_length, uint32_t p_movi_size) {
	const uint32_t align = p_channels * 4;
	Bytes b;
	b.tag("RIFF").u32(p_riff_size).tag("AVI ").tag("LIST").u32(300).tag("hdrl");
	b.tag("avih").u32(56).u32(1000000 / p_fps).u32(7000).u32(0).u32(16).u32(p_frames).u32(0).u32(2).u32(0).u32(p_width).u32(p_height).u32(0).u32(0).u32(0).u32(0);
	b.tag("LIST").u32(132).tag("strl");
	b.tag("strh").u32(48).tag("vids").tag("MJPG").u32(0).u16(0).u16(0).u32(0).u32(1).u32(p_fps).u32(0).u32(p_frames).u32(0).u32(0).u32(0);
	b.tag("strf").u32(40).u32(40).u32(p_width).u32(p_height).u16(1).u16(24).tag("MJPG").u32(((p_width * 3 + 3) & ~3u) * p_height).u32(0).u32(0).u32(0).u32(0);
	b.tag("LIST").u32(16).tag("odml").tag("dmlh").u32(4).u32(p_frames);
	b.tag("LIST").u32(84).tag("strl");
	b.tag("strh").u32(48).tag("auds").u32(0).u32(0).u16(0).u16(0).u32(0).u32(align).u32(48000 * align).u32(0).u32(p_audio_length).u32(12288).u32(0xFFFFFFFF).u32(align);
	b.tag("strf").u32(16).u16(1).u16(p_channels).u32(48000).u32(48000 * align).u16(uint16_t(align)).u16(32);
	b.tag("LIST").u32(p_movi_size).tag("movi");
	return b.data;
}

TEST_F(MovieWriterTest, AnAviFileOfJpegFramesAndPcmAudio) {
	Image::save_jpg_buffer_func = &fake_jpeg;
	MovieWriterMJPEG writer;
	ReportCapture reports;
	// Frames 8 pixels wide: 801 bytes of JPEG, padded to 802.
	record(&writer, "clip.AVI", 60, 2);

	const std::vector<uint8_t> avi = read_bytes(native("clip.avi"));
	const uint32_t jpeg = 801, padded = 802, audio = 6400;
	const uint32_t movi_size = 4 + 2 * (padded + audio + 16);
	const size_t index = 332 + 2 * (8 + padded + 8 + audio);
	ASSERT_EQ(avi.size(), index + 8 + 2 * 32);
	EXPECT_EQ(std::vector<uint8_t>(avi.begin(), avi.begin() + 332), avi_header(uint32_t(avi.size() - 8), 60, 8, 4, 2, 2, 1600, movi_size));

	for (uint32_t frame = 0; frame < 2; frame++) {
		SCOPED_TRACE(frame);
		const size_t chunk = 332 + frame * (8 + padded + 8 + audio);
		EXPECT_EQ(tag_at(avi, chunk), "00db");
		// The chunk's size is the JPEG's own; the pad byte follows it.
		EXPECT_EQ(u32_at(avi, chunk + 4), jpeg);
		EXPECT_EQ(avi[chunk + 8], uint8_t(10 * (frame + 1)));
		EXPECT_EQ(avi[chunk + 8 + jpeg - 1], uint8_t(10 * (frame + 1) + jpeg - 1));
		EXPECT_EQ(avi[chunk + 8 + jpeg], 0);
		EXPECT_EQ(tag_at(avi, chunk + 8 + padded), "01wb");
		EXPECT_EQ(u32_at(avi, chunk + 12 + padded), audio);

		// Offsets count from the "movi" type at 328.
		const size_t entry = index + 8 + frame * 32;
		const uint32_t offset = 4 + frame * (padded + audio + 16);
		EXPECT_EQ(uint32_t(chunk - 328), offset);
		Bytes expected;
		expected.tag("00db").u32(16).u32(offset).u32(padded).tag("01wb").u32(16).u32(offset + padded + 8).u32(audio);
		EXPECT_EQ(std::vector<uint8_t>(avi.begin() + entry, avi.begin() + entry + 32), expected.data);
	}
	EXPECT_EQ(tag_at(avi, index), "idx1");
	EXPECT_EQ(u32_at(avi, index + 4), 64u);
	EXPECT_FALSE(std::filesystem::exists(native("clip.AVI")) && !std::filesystem::equivalent(native("clip.AVI"), native("clip.avi")));
	EXPECT_EQ(reports.has_error("Condition \"f.is_null()\" is true. Returning: ERR_UNCONFIGURED"), false);
}

TEST_F(MovieWriterTest, AviFramesAreWholeJpegPictures) {
	Ref<ImageLoaderJPG> jpg;
	jpg.instantiate();
	MovieWriterMJPEG writer;
	record(&writer, "real.avi", 30, 1);
	const std::vector<uint8_t> avi = read_bytes(native("real.avi"));
	ASSERT_EQ(tag_at(avi, 332), "00db");
	const uint32_t size = u32_at(avi, 336);
	ASSERT_GT(size, 4u);
	EXPECT_EQ(avi[340], 0xFF);
	EXPECT_EQ(avi[341], 0xD8);
	EXPECT_EQ(avi[340 + size - 2], 0xFF);
	EXPECT_EQ(avi[340 + size - 1], 0xD9);
	Ref<Image> frame = Image::_jpg_mem_loader_func(avi.data() + 340, int(size));
	ASSERT_TRUE(frame.is_valid());
	EXPECT_EQ(frame->get_width(), 8);
	EXPECT_EQ(frame->get_height(), 4);
	EXPECT_EQ(tag_at(avi, 340 + size + (size & 1)), "01wb");
}

TEST_F(MovieWriterTest, AviHeadersOfOtherRunsAndAFileThatCannotBeMade) {
	Image::save_jpg_buffer_func = &fake_jpeg;
	struct Case {
		const char *name;
		int speaker_mode;
		uint32_t fps;
		int frames;
		uint16_t channels;
	};
	const Case cases[] = {
		{ "no frames", 0, 60, 0, 2 },
		{ "5.1 at 7 frames per second", 2, 7, 1, 6 },
		{ "3.1", 1, 30, 1, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		settings->set_setting("editor/movie_writer/speaker_mode", c.speaker_mode);
		MovieWriterMJPEG writer;
		record(&writer, "run.avi", c.fps, c.frames);
		const std::vector<uint8_t> avi = read_bytes(native("run.avi"));
		const uint32_t audio = 48000 / c.fps * c.channels * 4;
		const uint32_t movi_size = 4 + c.frames * (802 + audio + 16);
		ASSERT_EQ(avi.size(), 332 + c.frames * (16 + 802 + audio) + 8 + c.frames * 32);
		EXPECT_EQ(std::vector<uint8_t>(avi.begin(), avi.begin() + 332), avi_header(uint32_t(avi.size() - 8), c.fps, 8, 4, c.channels, c.frames, 48000 * c.frames / c.fps, movi_size));
	}

	// Without an encoder the frame is an empty chunk and still counts.
	Image::save_jpg_buffer_func = nullptr;
	settings->set_setting("editor/movie_writer/speaker_mode", 0);
	{
		MovieWriterMJPEG writer;
		record(&writer, "blank.avi", 60, 1);
		const std::vector<uint8_t> avi = read_bytes(native("blank.avi"));
		EXPECT_EQ(tag_at(avi, 332), "00db");
		EXPECT_EQ(u32_at(avi, 336), 0u);
		EXPECT_EQ(tag_at(avi, 340), "01wb");
		EXPECT_EQ(u32_at(avi, 48), 1u);
	}

	MovieWriterMJPEG writer;
	ReportCapture reports;
	record(&writer, "missing/run.avi", 60, 2);
	EXPECT_TRUE(reports.has_error("Condition \"f.is_null()\" is true. Returning: ERR_CANT_OPEN"));
	size_t unconfigured = 0;
	for (const ReportCapture::Report &r : reports.reports) {
		unconfigured += r.error == "Condition \"f.is_null()\" is true. Returning: ERR_UNCONFIGURED";
	}
	EXPECT_EQ(unconfigured, 2u);
}

TEST_F(MovieWriterTest, AWriterThatOverridesNothingReportsEachMethodOnce) {
	// Made without memnew, which would register the class and declare its settings in this project.
	MovieWriter plain;
	MovieWriter *writer = &plain;
	ReportCapture reports;
	engine->set_write_movie_path("res://none.mov");
	writer->begin(Size2i(8, 4), 60, "res://none.mov");
	engine->increment_frames_drawn();
	writer->add_frame();
	EXPECT_FALSE(writer->handles_file("res://none.mov"));
	List<String> extensions;
	writer->get_supported_extensions(&extensions);
	EXPECT_TRUE(extensions.is_empty());
	writer->end();

	std::vector<std::string> missing;
	for (const ReportCapture::Report &r : reports.reports) {
		if (r.message.empty() && r.error.rfind("Required virtual method", 0) == 0) {
			missing.push_back(r.error);
		}
	}
	EXPECT_EQ(missing, (std::vector<std::string> {
	                           "Required virtual method MovieWriter::_get_audio_mix_rate must be overridden before calling.",
	                           "Required virtual method MovieWriter::_get_audio_speaker_mode must be overridden before calling.",
	                           "Required virtual method MovieWriter::_write_begin must be overridden before calling.",
	                           "Required virtual method MovieWriter::_write_frame must be overridden before calling.",
	                           "Required virtual method MovieWriter::_handles_file must be overridden before calling.",
	                           "Required virtual method MovieWriter::_get_supported_extensions must be overridden before calling.",
	                           "Required virtual method MovieWriter::_write_end must be overridden before calling.",
	                   }));

	// Later calls are silent.
	reports.clear();
	writer->begin(Size2i(8, 4), 60, "res://none.mov");
	writer->add_frame();
	writer->end();
	for (const ReportCapture::Report &r : reports.reports) {
		EXPECT_NE(r.error.rfind("Required virtual method", 0), 0u) << r.error;
	}
}

} // namespace test_movie_writer
