// GDCM's side of the DICOM reader benchmark, loaded apart from the viewer's libraries:
// GDCM's CharLS 2 and DCMTK's own CharLS export the same C functions, and each toolkit
// must call its own.

#include <gdcmImageReader.h>

#include <memory>

// Reads the file and decodes its pixels into a buffer of their own; false when GDCM
// cannot.
extern "C" bool gdcmReadImage(const char* file) {
    gdcm::ImageReader reader;
    reader.SetFileName(file);
    if (!reader.Read())
        return false;
    const gdcm::Image& image = reader.GetImage();
    const auto buffer = std::make_unique_for_overwrite<char[]>(image.GetBufferLength());
    return image.GetBuffer(buffer.get());
}
