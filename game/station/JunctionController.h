#pragma once
// A junction zone: a trigger volume tagged "JunctionCollide" before a
// connection. A train entering it reads `usejunction` and sets all its cars to
// take the branch (true) or keep to their spline (false) at the connections
// ahead (trainController). The spline's junction metadata follows the flag.

#include "engine/core/World.h"
#include "engine/spline/SplineJunction.h"

namespace game {

class JunctionController : public ih::Component {
public:
    /// The designer value is the junction's state when the level starts.
    bool usejunction = false;
    /// The metadata on the connection's control point.
    ih::Ref<ih::SplineJunction> junction;

    /// The junction button: flips the flag and writes it to the metadata.
    void Junction();

    static void reflect(ih::TypeBuilder<JunctionController>& t);

protected:
    /// The metadata starts from the designer's flag.
    void onCreate() override;

private:
    void writeMetadata();
};

}  // namespace game
