#pragma once

// ZIPPacker: writes a zip archive for scripts, entry by entry, through the engine's files, so the
// archive may live under "user://" like any other file. The archive is written to a temporary file
// beside its path (a copy of the file there when entries are added to it) that replaces the file only
// when the archive is closed: an archive that fails or is never finished leaves the file as it was.

#include "core/io/atomic_file_writer.h"
#include "core/io/file_access.h"
#include "core/object/ref_counted.h"

#include <minizip/zip.h>

class ZIPPacker : public RefCounted {
	OVCLASS(ZIPPacker, RefCounted);

	Ref<FileAccess> fa;
	zipFile zf = nullptr;
	AtomicFileWriter writer;

protected:
	static void _bind_methods();

public:
	enum ZipAppend {
		APPEND_CREATE = 0,
		APPEND_CREATEAFTER = 1,
		APPEND_ADDINZIP = 2,
	};

	Error open(const String &p_path, ZipAppend p_append);
	Error close();

	Error start_file(const String &p_path);
	Error write_file(const Vector<uint8_t> &p_data);
	Error close_file();

	ZIPPacker() {}
	~ZIPPacker();
};

VARIANT_ENUM_CAST(ZIPPacker::ZipAppend)
