#pragma once
#include "core/BaseSystem.h"

#include <string>
#include <tuple>
#include <vector>

namespace Tovel {

struct TypeRecord;

struct MemberRecord {
    std::string name;
    int offset = 0;
    std::vector<TypeRecord> type; // exactly one element: a copy of the member's type
};

struct TypeRecord {
    std::vector<MemberRecord> members;
    std::string name;
    int size = 0;
};

// Reflection registry of the engine's data types: names, sizes, members.
class MetaManager : public BaseSystem {
public:
    static MetaManager& Get();
    MetaManager();

    void Init(EventData data) override;
    void Update(EventData) override {}
    void Shutdown(EventData data) override;

    void RegisterType(const TypeRecord& record);
    [[nodiscard]] const TypeRecord* FindType(const std::string& name) const;

    // Registers a composite type whose members are (name, offset, type name);
    // skipped while the registry is empty, as the basic types come first.
    void RegisterComposite(const std::string& name, int size,
                           const std::vector<std::tuple<std::string, int, std::string>>& members);

    const std::vector<TypeRecord>& Types() const { return types_; }

private:
    std::vector<TypeRecord> types_;
};

// Byte offset of a member inside a live object of its class.
template <class Object, class Member>
int OffsetIn(const Object& object, const Member& member)
{
    return static_cast<int>(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object));
}

} // namespace Tovel
