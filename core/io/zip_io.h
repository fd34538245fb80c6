#pragma once

// The bridge between the minizip library and FileAccess: a callback table through which minizip
// reads and writes archives as engine files (so archives may live under "res://" or "user://"), the
// engine allocator for zlib and minizip, and two helpers that read entry names of any length.
//
// The table's opaque pointer is the address of a Ref<FileAccess> owned by the caller; the open
// callback fills it, and it also serves as minizip's stream handle.

#include "core/io/file_access.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

voidpf zipio_open(voidpf p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size);
uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size);
long zipio_tell(voidpf p_opaque, voidpf p_stream);
long zipio_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin);
int zipio_close(voidpf p_opaque, voidpf p_stream);
int zipio_testerror(voidpf p_opaque, voidpf p_stream);

// count × size bytes from the engine's allocator, cleared; also zlib's allocation functions.
voidpf zipio_alloc(voidpf p_opaque, uInt p_items, uInt p_size);
void zipio_free(voidpf p_opaque, voidpf p_address);

zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_data);

// The current entry's information and name, read again with a buffer of the name's own length
// when it does not fit the first one. minizip's error code; 0 on success.
int orvid_unzip_get_current_file_info(unzFile p_zip_file, unz_file_info64 &r_unz_info, String &r_filepath);
// Moves to the first entry named p_filepath (exactly, or ignoring letter case); minizip's
// end-of-list code when none is.
int orvid_unzip_locate_file(unzFile p_zip_file, const String &p_filepath, bool p_case_sensitive = true);
