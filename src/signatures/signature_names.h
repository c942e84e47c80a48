#pragma once
// Names made from signature hits for places outside the program: the file a carved hit is
// written to, and the short label a view draws beside its mark. A hit's type may come from
// the analyst's rule files, so it is made safe before it becomes part of a file name. No GUI.

#include "engine/signature_scan.h"

#include <cstdint>
#include <string>

// `type` as a file-name part: letters, digits, '-', '_' and '.' kept, anything else (':' of
// "yara:RULE", '/', control and non-ASCII bytes) becomes '_'; never empty, never starting
// with '.', at most 64 characters. So "OFFSET.TYPE" always names a file in its folder.
[[nodiscard]] std::string SafeTypeName(const std::string& type);

// "OFFSET.TYPE": the offset in upper-case hex, at least eight digits so names sort in file
// order, then the safe type ("00101000.gzip", "003C0000.yara_Packed").
[[nodiscard]] std::string CarveFileName(std::int64_t offset, const std::string& type);

// The bytes a carve of `hit` copies from a file of `fileSize` bytes: its extent cut at the
// file's end; empty when its size is not known or nothing of it is in the file.
[[nodiscard]] ByteRange CarveExtent(const SignatureHit& hit, std::int64_t fileSize);
