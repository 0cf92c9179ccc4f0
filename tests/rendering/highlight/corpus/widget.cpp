#include <vector>
template <typename T>
class Widget final {
public:
    explicit Widget(std::vector<T> items) : m_items(std::move(items)) {}
    [[nodiscard]] auto size() const noexcept { return m_items.size(); }
private:
    std::vector<T> m_items;
};
static_assert(sizeof(int) >= 4, "int is too small");
