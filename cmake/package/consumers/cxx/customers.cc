// Reads a customer file through the installed libraries: the driver's name
// through the host API, then what the C program prints, through the C
// library's C++ layer: the first three records' ID, BALANCE and NAME, the
// number of records and the exact sum of BALANCE.
//   customers FILE LAYOUT
#include <cstdint>
#include <cstdio>
#include <string>

#include <q9dos/driver_library.hpp>
#include <q9dos/q9dos.hpp>

namespace {

// Unscaled digits ("-12345", scale 2) as "-123.45".
std::string DecimalText(std::string digits, int32_t scale) {
  std::string sign;
  if (!digits.empty() && digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  if (scale <= 0) return sign + digits;
  const size_t places = static_cast<size_t>(scale);
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  return sign + digits.insert(digits.size() - places, ".");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: customers FILE LAYOUT\n");
    return 2;
  }
  q9dos::DriverLibrary driver;
  std::string why;
  if (q9dos::DriverLibrary::Load(DRIVER, &driver, &why) != 0) {
    std::fprintf(stderr, "customers: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(stderr, "driver %s\n", driver.Registration()->driver_name);

  try {
    const q9dos::Layout layout = q9dos::Layout::Load(argv[2]);
    const size_t id = layout.Find("ID"), balance = layout.Find("BALANCE");
    const size_t first = layout.Find("NAME.FIRST"), last = layout.Find("NAME.LAST");
    const int32_t places = layout.Column(balance).places;
    q9dos::File file(argv[1], layout);
    std::printf("library %s\n", q9dos_version());
    int64_t total = 0;
    uint64_t records = 0;
    while (file.Next()) {
      const auto [digits, scale] = file.Decimal(balance);
      if (scale != places)
        throw q9dos::Error(13, "BALANCE has another scale than its places");
      total += std::stoll(digits);
      if (records++ >= 3) continue;
      std::printf("%lld %s %s %s\n", static_cast<long long>(file.Int64(id)),
                  DecimalText(digits, scale).c_str(), file.Text(first).c_str(),
                  file.Text(last).c_str());
    }
    file.Close();
    std::printf("records %llu BALANCE %s\n", static_cast<unsigned long long>(records),
                DecimalText(std::to_string(total), places).c_str());
  } catch (const q9dos::Error& error) {
    std::fprintf(stderr, "customers: %s\n", error.what());
    return 1;
  }
  return 0;
}
