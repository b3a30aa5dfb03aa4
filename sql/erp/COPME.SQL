CREATE TABLE [dbo].[COPME] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[ME001] [varchar](20) NOT NULL,
	[ME002] [varchar](20) NULL,
	[ME003] [varchar](20) NULL,
	[ME004] [varchar](20) NULL,
	[ME005] [varchar](20) NULL,
	[ME006] [varchar](20) NULL,
	[ME007] [varchar](20) NULL,
	[ME008] [char](1) NULL,
	[ME009] [varchar](60) NULL,
	[ME010] [varchar](20) NULL,
	[ME011] [varchar](20) NULL,
	[ME012] [varchar](20) NULL,
	[ME013] [varchar](20) NULL,
	CONSTRAINT [PK_COPME] PRIMARY KEY CLUSTERED ([ME001]) ON [PRIMARY]
) ON [PRIMARY]
GO
