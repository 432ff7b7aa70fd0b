// Prints the code page 932 tables, worked out from Qt's codec, as C++ for the program to
// compile: Cp932TableGenerate OUTPUT.cpp

#include "Cp932Table.h"

#include <QSaveFile>

#include <cstdio>

namespace {

using rokutama::Cp932Table;

void putUtf8(QByteArray& out, const Cp932Table::Utf8& u)
{
    if (u.length == 0) {
        out += "{},";
        return;
    }
    out += "{{";
    // As the compiler's char has it: the table is made where it is compiled.
    for (int i = 0; i < 3; ++i)
        out += (i ? "," : "") + QByteArray::number(int(u.bytes[i]));
    out += "}," + QByteArray::number(u.length) + "},";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<Cp932Table> table = Cp932Table::fromCodec();
    QByteArray out = "// Made by Cp932TableGenerate from Qt's windows-31j codec. Do not edit.\n"
                     "#include \"storage/Cp932Table.h\"\n\n"
                     "namespace rokutama {\nnamespace {\n\n"
                     "const Cp932Table compiled = {\n{{\n";
    int n = 0;
    const auto wrap = [&] {
        if (++n % 16 == 0)
            out += '\n';
    };
    for (const Cp932Table::Utf8& u : table->single)
        putUtf8(out, u), wrap();
    out += "}},\n{{\n";
    n = 0;
    for (const Cp932Table::Utf8& u : table->pairs)
        putUtf8(out, u), wrap();
    out += "}},\n{{\n";
    n = 0;
    for (const quint16 code : table->reverse)
        out += QByteArray::number(code) + ',', wrap();
    out += "}},\n};\n\n} // namespace\n\n"
           "const Cp932Table& Cp932Table::instance()\n{\n    return compiled;\n}\n\n"
           "} // namespace rokutama\n";
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
