#pragma once

// The boundary between sound and devices. AudioDriver owns a device, its mix rate and speaker mode
// and the thread on which the device asks for frames; AudioDriverManager keeps the registered drivers
// with the device-less dummy always last and picks the first that starts. AudioServer is the mixer the
// drivers pull from; in this build it has no buses or playbacks yet and mixes silence.
//
// The driver lock is the audio lock of the whole system: a driver holds it around every
// audio_server_process call, and AudioServer::lock forwards to it.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <atomic>

class AudioDriver {
	static inline AudioDriver *singleton = nullptr;
	friend class AudioDriverManager;

	uint64_t last_mix_time_usec = 0;
	uint64_t last_mix_frames = 0;

protected:
	LocalVector<int32_t> input_buffer;
	uint32_t input_position = 0;
	uint32_t input_fill = 0;

	void audio_server_process(int p_frames, int32_t *p_buffer, bool p_update_mix_time = true);
	void update_mix_time(int p_frames);
	void input_buffer_init(int p_driver_buffer_frames);
	void input_buffer_write(int32_t p_sample);
	int _get_configured_mix_rate();

public:
	enum SpeakerMode {
		SPEAKER_MODE_STEREO,
		SPEAKER_SURROUND_31,
		SPEAKER_SURROUND_51,
		SPEAKER_SURROUND_71,
	};

	static AudioDriver *get_singleton() { return singleton; }

	double get_time_since_last_mix();
	double get_time_to_next_mix();

	virtual const char *get_name() const = 0;
	virtual Error init() = 0;
	virtual void start() = 0;
	virtual int get_mix_rate() const = 0;
	virtual int get_input_mix_rate() const { return get_mix_rate(); }
	virtual SpeakerMode get_speaker_mode() const = 0;
	virtual float get_latency() { return 0; }
	virtual void lock() = 0;
	virtual void unlock() = 0;
	virtual void finish() = 0;

	virtual PackedStringArray get_output_device_list();
	virtual String get_output_device() { return "Default"; }
	virtual void set_output_device(const String &p_name) {}
	virtual Error input_start() { return FAILED; }
	virtual Error input_stop() { return FAILED; }
	virtual PackedStringArray get_input_device_list();
	virtual String get_input_device() { return "Default"; }
	virtual void set_input_device(const String &p_name) {}

	virtual void bus_count_changed(int p_count) {}
	virtual void bus_removed(int p_bus) {}
	virtual void bus_added(int p_at_pos) {}
	virtual void bus_moved(int p_bus, int p_to_pos) {}
	virtual void bus_send_changed(int p_bus, const StringName &p_send) {}
	virtual void bus_volume_db_changed(int p_bus, float p_volume_db) {}
	virtual void bus_solo_changed(int p_bus, bool p_enable) {}
	virtual void bus_mute_changed(int p_bus, bool p_enable) {}

	SpeakerMode get_speaker_mode_by_total_channels(int p_channels) const;

	uint32_t get_input_position() const { return input_position; }
	uint32_t get_input_fill() const { return input_fill; }

	AudioDriver() {}
	virtual ~AudioDriver() {}
};

class AudioDriverManager {
public:
	static constexpr int MAX_DRIVERS = 10;

private:
	static AudioDriver *drivers[MAX_DRIVERS];
	static int driver_count;

public:
	static void add_driver(AudioDriver *p_driver);
	// Declares the driver settings, then starts the driver at p_driver (-1: none asked for), falling back
	// to the others in order; the dummy driver, last, always starts.
	static void initialize(int p_driver);
	static int get_driver_count();
	static AudioDriver *get_driver(int p_driver);
};

// The mixer. It pulls nothing from playbacks yet: every frame a driver asks for is silence.
class AudioServer : public Object {
	OVCLASS(AudioServer, Object);

	static inline AudioServer *singleton = nullptr;
	// Written by the driver's mixing thread, read from any thread.
	std::atomic<uint64_t> mixed_frames = 0;

public:
	static AudioServer *get_singleton() { return singleton; }

	// Starts the active driver.
	void init();
	// Called once per frame by the main iteration.
	void update() {}
	void load_default_bus_layout() {}
	// Finishes every registered driver, started or not.
	void finish();

	void lock();
	void unlock();

	// The active driver's output latency in seconds.
	double get_output_latency() const;

	// Fills p_frames frames of the driver's buffer; p_channels samples per frame.
	void _driver_process(int p_frames, int32_t *p_buffer, int p_channels);
	uint64_t get_mixed_frames() const { return mixed_frames.load(std::memory_order_relaxed); }

	AudioServer();
	~AudioServer() override;
};
