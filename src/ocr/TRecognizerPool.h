#pragma once

#include "ocr/TRecognizer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ocr
{

// Recognizers for the threads of a conversion: a thread borrows one for a picture and gives it
// back, and a new one is loaded only when every loaded one is in use, so that there are never
// more than threads work at once and each is loaded once.
class TRecognizerPool
{
public:
    explicit TRecognizerPool(std::string languages) : m_languages(std::move(languages)) {}

    // A borrowed recognizer, given back when the lease ends.
    class TLease
    {
    public:
        TLease(TRecognizerPool& pool, std::unique_ptr<TRecognizer> recognizer)
            : m_pool(pool), m_recognizer(std::move(recognizer))
        {
        }
        ~TLease();
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        TRecognizer& operator*() const { return *m_recognizer; }
        TRecognizer* operator->() const { return m_recognizer.get(); }

    private:
        TRecognizerPool& m_pool;
        std::unique_ptr<TRecognizer> m_recognizer;
    };

    // Lends a loaded recognizer, loading one when none is free. Throws ERecognitionError when
    // the languages cannot be loaded; the pool then refuses every later request at once with
    // the same message, without trying again.
    TLease Acquire();
    // How many recognizers have been loaded.
    int LoadedCount() const;
    const std::string& Languages() const { return m_languages; }

private:
    void GiveBack(std::unique_ptr<TRecognizer> recognizer);

    const std::string m_languages;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<TRecognizer>> m_free;
    int m_loaded = 0;
    std::string m_failure; // why loading failed; empty while it has not
};

} // namespace ocr
