# Framing and unframing of commands (compact print, zlib above 256 bytes,
# unpack, TinyXML parse) against TinyXML's own print and parse.
corvana_bench(bench_protocol_framing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/protocol_framing_bench.cpp
  LIBS meetingimpl_protocol)
