#pragma once
// One QApplication for a whole test program, made by a GoogleTest
// environment before the first test and ended after the last; and readable
// failure messages for Qt strings.

#include <QApplication>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '"' << l.join(QStringLiteral("\", \"")).toStdString() << '"';
}

namespace huetap::test {

class QtApp : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QApplication> app_;
};

// Registers `environment` (GoogleTest takes it); true, for a static to hold:
//   inline const bool registered = RegisterEnvironment(new QtApp);
bool RegisterEnvironment(::testing::Environment* environment);

} // namespace huetap::test
