CREATE TABLE [dbo].[BOMMI] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MI001] [varchar](20) NOT NULL,
	[MI002] [nvarchar](60) NULL,
	[MI003] [nvarchar](60) NULL,
	[MI004] [varchar](4) NULL,
	[MI005] [varchar](6) NULL,
	[MI006] [varchar](40) NULL,
	[MI007] [varchar](40) NULL,
	[MI008] [varchar](10) NULL,
	[MI009] [char](1) NULL,
	[MI010] [numeric](20, 6) NULL,
	[MI011] [char](1) NULL,
	[MI012] [varchar](10) NULL,
	CONSTRAINT [PK_BOMMI] PRIMARY KEY CLUSTERED ([MI001]) ON [PRIMARY]
) ON [PRIMARY]
GO
