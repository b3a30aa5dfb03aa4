/* 媒體申報中間檔 */
CREATE TABLE [dbo].[TAXWJ] (
	[WJ001] [varchar](8) NOT NULL,
	[WJ002] [varchar](6) NOT NULL,
	[WJ003] [varchar](2) NOT NULL,
	[WJ004] [varchar](9) NOT NULL,
	[WJ005] [varchar](7) NOT NULL,
	[WJ006] [varchar](8) NULL,
	[WJ007] [varchar](8) NULL,
	[WJ008] [varchar](8) NULL,
	[WJ009] [varchar](10) NOT NULL,
	[WJ010] [bigint] NULL,
	[WJ011] [varchar](1) NULL,
	[WJ012] [bigint] NULL,
	[WJ013] [varchar](1) NULL,
	[WJ014] [varchar](6) NULL,
	[WJ015] [varchar](1) NULL,
	[WJ016] [varchar](1) NULL,
	[WJ017] [varchar](10) NULL,
	[WJ018] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWJ] PRIMARY KEY CLUSTERED ([WJ001], [WJ002], [WJ003], [WJ004], [WJ005], [WJ009]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_TAXWJ_WJ008] ON [dbo].[TAXWJ] ([WJ008], [WJ009])
GO
