"""The hero's movement rules, turn by turn, for checking a level layout.

This mirrors the game's numbers: the player controller's walking and jump
pushes, the physics step (factor 0.1, gravity -0.3 scaled by the inverse
mass 0.51), and the collision response against tile boxes, mushroom circles
and goop (landing with the 1.2 correction, side and ceiling pushes, bounces
and sideways launches). Events the game queues (landing, input ignored and
resumed) take effect one turn later, as they do in the game.
"""
import math

STEP = 0.1
GRAVITY = -0.3
INV_MASS = 0.51
MASS = 1 / INV_MASS
RADIUS = 0.25
OFFSET_Y = 0.185          # circle centre above the hero's origin
WALK_FORCE = 1.25
WALK_SPEED = 0.275
JUMP_ACCEL = 1.5
JUMP_HEIGHT = 0.5
FALLING = -0.035
REST = 0.0001


class Box:
    def __init__(self, left, bottom, right, top, kind="solid"):
        self.left, self.bottom, self.right, self.top, self.kind = left, bottom, right, top, kind


class Circle:
    def __init__(self, x, y, radius, bounce, angle_degrees):
        self.x, self.y, self.radius = x, y, radius
        self.bounce, self.angle = bounce, angle_degrees * 3.14159 / 180


class Hero:
    def __init__(self, x, y):
        self.x, self.y = x, y
        self.vx = self.vy = 0.0
        self.fx = self.fy = 0.0
        self.last_speed = 0.0
        self.jump_vy = 0.0
        self.jump_pushes = 0
        self.airborne = False
        self.jump_held = False
        self.right_held = False
        self.input_ignored = False
        self.launched = False
        self.on_ground = False
        self.dead = False
        self.queued = []

    # -- inputs, as the press and release handlers take them
    def press_right(self):
        if not self.input_ignored and not self.right_held:
            self.right_held = True
            self.vx = 0.0

    def release_right(self):
        if not self.input_ignored:
            self.right_held = False
            self.last_speed = 0.0

    def press_jump(self):
        if self.input_ignored:
            return
        if self.jump_pushes == 0 or (not self.jump_held and self.vy < 0.0035):
            self.jump_held = True
            self.airborne = False

    def release_jump(self):
        if not self.input_ignored:
            self.jump_held = False
            self.airborne = True

    # -- one turn
    def turn(self, boxes, circles):
        for event in self.queued:
            event()
        self.queued = []
        self.controller_update()
        self.collide(boxes, circles)
        self.integrate()

    def controller_update(self):
        if self.input_ignored:
            if self.vy == 0:
                if self.vx < -0.1:
                    self.fx += 0.2
                elif self.vx > 0.1:
                    self.fx -= 0.2
                else:
                    self.vx = self.vy = 0.0
            return
        if self.vy < FALLING:
            self.airborne = True
        if self.jump_held and not self.airborne and JUMP_HEIGHT >= self.jump_vy:
            self.fy += JUMP_ACCEL
            self.jump_vy = self.vy
            self.jump_pushes += 1
        if self.jump_pushes < 2 and self.airborne and self.jump_held:
            self.fy += JUMP_ACCEL * 0.5
            self.jump_vy = self.vy
            self.jump_pushes = 0
        if self.right_held:
            if WALK_SPEED >= self.last_speed:
                self.fx += WALK_FORCE
                self.last_speed = abs(self.vx)
        elif self.vx > 0 and self.vy == 0:
            self.fx -= 0.5

    def land(self, ground_beneath):
        if self.input_ignored:
            return
        # A press may have cleared airborne before the landing is heard.
        if self.airborne or (self.jump_vy > JUMP_HEIGHT and ground_beneath):
            self.jump_vy = 0.0
        self.airborne = False

    def ignore_input(self):
        self.input_ignored = True
        self.jump_held = self.right_held = self.airborne = False

    def resume_input(self):
        self.input_ignored = False

    def collide(self, boxes, circles):
        if self.on_ground and self.launched:
            self.queued.append(self.resume_input)
            self.launched = False
        landed = False
        self.on_ground = False
        cx, cy = self.x, self.y + OFFSET_Y
        for box in boxes:
            cx, cy = self.x, self.y + OFFSET_Y
            if not box_circle_overlap(box, cx, cy):
                continue
            if box.kind == "goop":
                self.dead = True
            normal, depth = box_circle_contact(box, cx, cy)
            self.queued.append(lambda beneath=normal[1] > 0: self.land(beneath))
            self.on_ground = True
            landed = self.resolve(normal, depth, landed, True)
        for mushroom in circles:
            cx, cy = self.x, self.y + OFFSET_Y
            dx, dy = cx - mushroom.x, cy - mushroom.y
            distance = math.hypot(dx, dy)
            if distance >= mushroom.radius + RADIUS or distance == 0:
                continue
            normal = (dx / distance, dy / distance)
            self.queued.append(lambda beneath=normal[1] > 0: self.land(beneath))
            if self.launched:
                self.on_ground = True
            landed = self.resolve(normal, mushroom.radius + RADIUS - distance, landed, False)
            if normal[1] > 0:
                self.bounce(mushroom)

    def resolve(self, normal, depth, landed, on_box):
        nx, ny = normal
        tx, ty, vx, vy = self.x, self.y, self.vx, self.vy
        if ny > 0:
            if not landed:
                extra = vy * 3 if vy < 5 * (GRAVITY / MASS) else 0.0
                self.x, self.y = tx + nx * depth * 1.2, ty + ny * depth * 1.2
                if on_box:
                    self.fy += 0.3 - extra
                landed = True
            self.vx, self.vy = vx, 0.0
        elif nx != 0:
            self.x, self.y = tx + nx * depth * 2, ty + ny * depth * 2
            self.vx, self.vy = 0.0, vy
        if ny < 0:
            self.x, self.y = tx + nx * depth * 2, ty + ny * depth * 2
            self.vy = 0.0
        return landed

    def bounce(self, mushroom):
        strength = 0.3 * mushroom.bounce
        if strength <= 0:
            return
        if mushroom.angle < 1.5 or mushroom.angle > 1.6:
            self.launched = True
            self.queued.append(self.ignore_input)
            vx = math.cos(mushroom.angle) * strength
        else:
            vx = self.vx + math.cos(mushroom.angle) * strength
        self.vx, self.vy = vx, abs(math.sin(mushroom.angle) * strength)

    def integrate(self):
        total_x, total_y = self.fx, GRAVITY + self.fy
        if abs(total_x) <= REST and abs(total_y) <= REST:
            ax = ay = 0.0
        else:
            ax, ay = INV_MASS * total_x, INV_MASS * total_y
        self.vx += ax * STEP
        self.vy += ay * STEP
        if self.vx > 5:
            self.vx = 4.7
        if self.vy > 5:
            self.vy = 4.7
        self.x += self.vx * STEP
        self.y += self.vy * STEP
        self.fx = self.fy = 0.0


def box_circle_overlap(box, cx, cy):
    if box.bottom < cy < box.top and box.left < cx < box.right:
        return True
    nearest_x = min(max(cx, box.left), box.right)
    nearest_y = min(max(cy, box.bottom), box.top)
    return math.hypot(nearest_x - cx, nearest_y - cy) <= RADIUS


def box_circle_contact(box, cx, cy):
    """The collision manager's box-first contact: normal from box to circle."""
    d_top = abs((cy - RADIUS) - box.top)
    d_bottom = abs(box.bottom - (cy + RADIUS))
    d_left = abs(box.left - (cx + RADIUS))
    d_right = abs((cx - RADIUS) - box.right)
    if d_top > d_bottom:
        depth_y, sign_y = d_bottom, -1
    elif d_bottom > d_top:
        depth_y, sign_y = d_top, 1
    else:
        depth_y, sign_y = 0.0, 0
    if d_right > d_left:
        depth_x, sign_x = d_left, -1
    elif d_left > d_right:
        depth_x, sign_x = d_right, 1
    else:
        depth_x, sign_x = 0.0, 0
    if depth_x > depth_y or depth_x == 0:
        return (0, sign_y), depth_y
    if depth_y > depth_x or depth_y == 0:
        return (sign_x, 0), depth_x
    return (0, 0), 0.0


def free_jump_arc(hover_phase, turns=200):
    """Origin offsets (dx, dy) per turn of a jump taken at full walking speed
    from flat ground, jump held, pressed in the given phase of the resting
    bob (0: vertical speed 0; 1: one turn of gravity, one push fewer)."""
    ground = [Box(-1000, -10, 1000, -RADIUS + OFFSET_Y)]
    hero = Hero(0.0, 0.0)
    hero.press_right()
    for _ in range(120):
        hero.turn(ground, [])
    while (hero.vy == 0) != (hover_phase == 0):
        hero.turn(ground, [])
    x0, y0 = hero.x, hero.y
    hero.press_jump()
    arc = []
    for _ in range(turns):
        hero.turn(ground, [])
        arc.append((hero.x - x0, hero.y - y0))
        if hero.y <= y0 and len(arc) > 10:
            break
    return arc
