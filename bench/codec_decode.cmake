# Decoding JPEG lossless and RLE: the viewer's reader against DCMTK's dcmdjpeg / dcmdrle per
# slice, in one run of bench/codec_decode.sh (by hand; see README).
add_executable(codec_decode_reader ${CMAKE_CURRENT_LIST_DIR}/CodecDecodeReader.cpp)
target_link_libraries(codec_decode_reader PRIVATE loading)
