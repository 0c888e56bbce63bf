#!/usr/bin/python3
"""VTK's GPU ray caster on the sample volume, set up as the viewer's 3D view draws it, for
bench/volume_rendering.sh: vtkGPUVolumeRayCastMapper with linear interpolation, no shading,
the editor's three preset curves as colour and their maximum as opacity per millimetre, the
same sample distance in millimetres, a 45 degree view angle and the eye at twice the
longest extent from the centre, looking along +z with +y up (the viewer's first view).
Each case draws 30 frames turning 2 degrees about the vertical axis and waits for each.

Usage: vtk_volume_bench.py SAMPLE.raw [--size 800x600] [--steps 0.5,0.25,5] [--png DIR]
                           [--look composite|shaded|mip]
(shaded: VTK's default material, ambient 0.1, diffuse 0.7, specular 0.2, power 10; mip: the
maximum intensity, grey through the window 1300 / 1700, as the viewer draws it)
Prints one line per step: step_mm fps cpu_ms_per_frame box_px volume_px.
"""
import argparse
import resource
import time

import vtk

WIDTH, HEIGHT, DEPTH = 512, 512, 361
SPACING = (0.5898, 0.5898, 0.5)
FRAMES = 30
# The editor's preset curves (x stored values, y opacities), red, green and blue.
CURVES = [
    ((50, 85, 395, 532), (0.618, 0.868, 0.766, 0.443)),
    ((50, 214, 390, 532), (0.41, 0.748, 0.58, 0.571)),
    ((50, 130, 232, 532), (0.157, 0.371, 0.5, 0.713)),
]


def curve_at(curve, v):
    xs, ys = curve
    for i in range(3):
        if xs[i] <= v <= xs[i + 1] and xs[i + 1] > xs[i]:
            return ys[i] + (ys[i + 1] - ys[i]) * (v - xs[i]) / (xs[i + 1] - xs[i])
    return 0.0


def knots():
    """Every point where a curve or the maximum of the curves bends."""
    points = sorted({x for xs, _ in CURVES for x in xs})
    result = set(points)
    for a, b in zip(points, points[1:]):
        for i in range(3):
            for j in range(i + 1, 3):
                fa = curve_at(CURVES[i], a) - curve_at(CURVES[j], a)
                fb = curve_at(CURVES[i], b) - curve_at(CURVES[j], b)
                if fa * fb < 0:
                    result.add(a + (b - a) * fa / (fa - fb))
    return sorted(result)


def volume_property(scalar_range):
    """Zero outside the curves; the functions span the volume's values, so that VTK's
    lookup tables resolve them to a stored unit."""
    color = vtk.vtkColorTransferFunction()
    opacity = vtk.vtkPiecewiseFunction()
    lo, hi = knots()[0], knots()[-1]
    for v in (min(scalar_range[0], lo - 2), lo - 1):
        color.AddRGBPoint(v, 0, 0, 0)
        opacity.AddPoint(v, 0)
    for v in knots():
        rgb = [curve_at(c, v) for c in CURVES]
        color.AddRGBPoint(v, *rgb)
        opacity.AddPoint(v, max(rgb))
    for v in (hi + 1, max(scalar_range[1], hi + 2)):
        color.AddRGBPoint(v, 0, 0, 0)
        opacity.AddPoint(v, 0)
    p = vtk.vtkVolumeProperty()
    p.SetColor(color)
    p.SetScalarOpacity(opacity)
    p.SetScalarOpacityUnitDistance(1.0)
    p.SetInterpolationTypeToLinear()
    p.ShadeOff()
    return p


def opaque_property(grey_points):
    """Every stored value opaque, grey through the (value, grey) points."""
    color = vtk.vtkColorTransferFunction()
    for value, grey in grey_points:
        color.AddRGBPoint(value, grey, grey, grey)
    opacity = vtk.vtkPiecewiseFunction()
    opacity.AddPoint(-32768, 1)
    opacity.AddPoint(32767, 1)
    p = vtk.vtkVolumeProperty()
    p.SetColor(color)
    p.SetScalarOpacity(opacity)
    return p


def mip_property():
    """Grey through the window 1300 / 1700: the viewer's maximum intensity projection."""
    p = opaque_property([(450, 0), (2150, 1)])
    p.SetInterpolationTypeToLinear()
    return p


def everything_property():
    """Every stored value opaque white: the pixels of the volume's box."""
    return opaque_property([(-32768, 1), (32767, 1)])


def lit_pixels(window):
    grab = vtk.vtkWindowToImageFilter()
    grab.SetInput(window)
    grab.ReadFrontBufferOff()
    grab.Update()
    scalars = grab.GetOutput().GetPointData().GetScalars()
    n = scalars.GetNumberOfTuples()
    c = scalars.GetNumberOfComponents()
    lit = 0
    for i in range(n):
        if scalars.GetValue(i * c) or scalars.GetValue(i * c + 1) or scalars.GetValue(i * c + 2):
            lit += 1
    return lit, grab


def cpu_seconds():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("raw")
    parser.add_argument("--size", default="800x600")
    parser.add_argument("--steps", default="0.5,0.25,5")
    parser.add_argument("--png", default="")
    parser.add_argument("--look", default="composite", choices=("composite", "shaded", "mip"))
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    reader = vtk.vtkImageReader2()
    reader.SetFileName(args.raw)
    reader.SetFileDimensionality(3)
    reader.SetDataScalarTypeToShort()
    # Row 0 of the file at y = 0, as the viewer's texture has it (VTK's default flips rows).
    reader.FileLowerLeftOn()
    reader.SetDataByteOrderToLittleEndian()
    reader.SetNumberOfScalarComponents(1)
    reader.SetDataExtent(0, WIDTH - 1, 0, HEIGHT - 1, 0, DEPTH - 1)
    reader.SetDataSpacing(*SPACING)
    reader.Update()

    mapper = vtk.vtkGPUVolumeRayCastMapper()
    mapper.SetInputConnection(reader.GetOutputPort())
    mapper.SetBlendModeToComposite()
    mapper.AutoAdjustSampleDistancesOff()
    volume = vtk.vtkVolume()
    volume.SetMapper(mapper)

    renderer = vtk.vtkRenderer()
    renderer.SetBackground(0, 0, 0)
    renderer.AddVolume(volume)
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(width, height)
    window.AddRenderer(renderer)

    extents = [n * s for n, s in zip((WIDTH, HEIGHT, DEPTH), SPACING)]
    centre = [(n - 1) * s / 2 for n, s in zip((WIDTH, HEIGHT, DEPTH), SPACING)]
    camera = renderer.GetActiveCamera()

    def home():
        camera.SetViewAngle(45)
        camera.SetFocalPoint(*centre)
        camera.SetPosition(centre[0], centre[1], centre[2] - 2 * max(extents))
        camera.SetViewUp(0, 1, 0)
        renderer.ResetCameraClippingRange()

    home()
    volume.SetProperty(everything_property())
    mapper.SetSampleDistance(1.0)
    window.Render()
    box, _ = lit_pixels(window)
    if args.look == "mip":
        mapper.SetBlendModeToMaximumIntensity()
        volume.SetProperty(mip_property())
    else:
        volume.SetProperty(volume_property(reader.GetOutput().GetScalarRange()))
        if args.look == "shaded":
            volume.GetProperty().ShadeOn()
            volume.GetProperty().SetAmbient(0.1)
            volume.GetProperty().SetDiffuse(0.7)
            volume.GetProperty().SetSpecular(0.2)
            volume.GetProperty().SetSpecularPower(10)

    for step in (float(s) for s in args.steps.split(",")):
        mapper.SetSampleDistance(step)
        home()
        window.Render()
        lit, grab = lit_pixels(window)
        if args.png:
            writer = vtk.vtkPNGWriter()
            writer.SetFileName("%s/vtk-%s-%gmm.png" % (args.png, args.look, step))
            writer.SetInputConnection(grab.GetOutputPort())
            writer.Write()
        start, cpu = time.perf_counter(), cpu_seconds()
        for _ in range(FRAMES):
            camera.Azimuth(2)
            renderer.ResetCameraClippingRange()
            window.Render()
            window.WaitForCompletion()
        seconds, cpu = time.perf_counter() - start, cpu_seconds() - cpu
        print("%g %.3f %.1f %d %d" % (step, FRAMES / seconds, 1000 * cpu / FRAMES, box, lit), flush=True)


if __name__ == "__main__":
    main()
