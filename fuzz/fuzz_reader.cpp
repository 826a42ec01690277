// One reader alone (chosen at build time), whatever its sniffer says: it must refuse what it
// cannot read with EImageError and nothing else.
#include "FuzzSupport.h"

#include VELMORA_FUZZ_HEADER

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const imaging::VELMORA_FUZZ_READER reader;
    const std::filesystem::path& path = fuzz::InputAsFile(data, size);
    (void)reader.Sniff({data, std::min<std::size_t>(size, 4096)}, size);
    try
    {
        (void)reader.FrameCount(path);
    }
    catch (const imaging::EImageError&)
    {
    }
    (void)reader.ProbeSize(path, 0);
    for (const imaging::TReadRequest request :
         {imaging::TReadRequest{0, 0, 0, false}, imaging::TReadRequest{0, 64, 64, true},
          imaging::TReadRequest{1, 0, 0, false}})
    {
        try
        {
            imaging::TIEBitmap bitmap;
            (void)reader.ReadFrame(path, request, bitmap);
        }
        catch (const imaging::EImageError&)
        {
        }
    }
    return 0;
}
