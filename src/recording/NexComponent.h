#pragma once
// A named object in an ownership tree.
//
// Configuration files identify objects by their component names ("TrackList1",
// "Tracks2", "Device1") and find them by walking up from the reader through
// the owners. The owner only registers its components for these lookups; it
// does not free them: each owner class frees what it creates (a track list
// deletes the sets it made). A component that outlives its owner is detached.

#include <string>
#include <string_view>
#include <vector>

#include "recording/NameCompare.h"

class TNexComponent {
public:
  explicit TNexComponent(TNexComponent* owner = nullptr);
  virtual ~TNexComponent();
  TNexComponent(const TNexComponent&) = delete;
  TNexComponent& operator=(const TNexComponent&) = delete;

  const std::string& ComponentName() const { return name_; }
  void SetComponentName(std::string name) { name_ = std::move(name); }

  TNexComponent* ComponentOwner() const { return owner_; }
  // Moves the component to another owner (or none).
  void SetComponentOwner(TNexComponent* owner);

  // The components registered with this owner, in creation order.
  const std::vector<TNexComponent*>& Components() const { return components_; }
  // A component of this owner by name (ASCII case ignored), or nullptr.
  TNexComponent* FindComponent(std::string_view name) const;

  // Looks `name` up among the components of this component's owner, then of
  // that owner's owner, and so on to the top of the tree.
  TNexComponent* FindInOwners(std::string_view name) const;

private:
  std::string name_;
  TNexComponent* owner_ = nullptr;
  std::vector<TNexComponent*> components_;
};
