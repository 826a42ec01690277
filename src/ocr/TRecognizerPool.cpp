/*
 * Lends recognizers to threads. Acquire hands out a free one under the mutex or loads a new one,
 * and each TLease returns its recognizer through GiveBack when destroyed. The first failed load is
 * recorded and is thrown again to every later Acquire.
 */
#include "ocr/TRecognizerPool.h"

namespace ocr
{

TRecognizerPool::TLease::~TLease()
{
    // A lease whose recognizer was moved away holds null and returns nothing.
    if (m_recognizer)
        m_pool.GiveBack(std::move(m_recognizer));
}

TRecognizerPool::TLease TRecognizerPool::Acquire()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failure.empty())
            throw ERecognitionError(m_failure);
        if (!m_free.empty())
        {
            std::unique_ptr<TRecognizer> recognizer = std::move(m_free.back());
            m_free.pop_back();
            return TLease(*this, std::move(recognizer));
        }
    }
    // Loaded outside the lock: loading takes a while, and other threads may go on with theirs.
    try
    {
        auto recognizer = std::make_unique<TRecognizer>(m_languages);
        const std::lock_guard lock(m_mutex);
        // Only successful loads are counted. The count is changed under the lock because other
        // threads may be loading at the same time.
        ++m_loaded;
        return TLease(*this, std::move(recognizer));
    }
    catch (const ERecognitionError& error)
    {
        const std::lock_guard lock(m_mutex);
        // When several loads fail together, the first message is kept.
        if (m_failure.empty())
            m_failure = error.what();
        throw;
    }
}

int TRecognizerPool::LoadedCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_loaded;
}

void TRecognizerPool::GiveBack(std::unique_ptr<TRecognizer> recognizer)
{
    const std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(recognizer));
}

} // namespace ocr
