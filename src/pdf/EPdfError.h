#pragma once

#include <stdexcept>
#include <string>

namespace pdf
{

// Raised by the PDF writer when a document cannot be written: the output file cannot be
// created, a write or a read-back of spooled data fails, or a value has no PDF form.
// The message is a full sentence that names the file or the object concerned.
class EPdfError : public std::runtime_error
{
public:
    explicit EPdfError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace pdf
