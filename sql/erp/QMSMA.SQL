CREATE TABLE [dbo].[QMSMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA001] [int] NULL,
	[MA002] [int] NULL,
	[MA003] [int] NULL,
	[MA004] [int] NULL,
	[MA005] [int] NULL,
	[MA006] [int] NULL,
	[MA007] [int] NULL,
	[MA008] [int] NULL,
	[MA009] [int] NULL,
	[MA010] [int] NULL,
	[MA011] [char](1) NULL DEFAULT ('N')
) ON [PRIMARY]
GO
