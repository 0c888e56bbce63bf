# A series from Orthanc on loopback to the volume record, beside DCMTK's getscu into a
# folder followed by opening that folder: bench/archive_retrieve.sh.
add_executable(archive_retrieve ${CMAKE_CURRENT_LIST_DIR}/ArchiveRetrieve.cpp)
target_link_libraries(archive_retrieve PRIVATE network)
