CREATE TABLE [dbo].[ACTMN] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MN001] [varchar](20) NOT NULL,
	[MN002] [char](1) NOT NULL,
	[MN003] [varchar](10) NOT NULL,
	[MN005] [char](4) NOT NULL,
	[MN006] [char](11) NOT NULL,
	[MN007] [char](4) NOT NULL,
	[MN008] [numeric](3, 0) NULL,
	[MN014] [numeric](20, 6) NULL,
	[MN019] [numeric](20, 6) NULL,
	[MN020] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_ACTMN] PRIMARY KEY CLUSTERED ([MN001], [MN002], [MN003], [MN005], [MN006], [MN007]) ON [PRIMARY]
) ON [PRIMARY]
GO
