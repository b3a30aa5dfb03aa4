CREATE TABLE [dbo].[CMSMH] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MH001] [char](1) NOT NULL,
	[MH002] [varchar](10) NOT NULL,
	[MH003] [nvarchar](60) NULL,
	CONSTRAINT [PK_CMSMH] PRIMARY KEY CLUSTERED ([MH001], [MH002]) ON [PRIMARY]
) ON [PRIMARY]
GO
