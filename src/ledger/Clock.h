#pragma once

#include <QDateTime>

#include <functional>

namespace rokutama {

// Today's date and the time come from here, so that a test can fix them.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Tests only: replace the system clock; an empty function restores it.
    static void setSource(std::function<QDateTime()> source);
};

} // namespace rokutama
